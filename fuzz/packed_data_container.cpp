// Gives fuzz bytes to a PackedDataContainer as its stored buffer and reads it every way scripts can:
// size, keyed reads with integer, float and string keys, and iteration into nested containers. Checks: no
// crash, no hang and no read outside the buffer, whatever counts and offsets the bytes claim.

#include "core/io/packed_data_container.h"

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_class<PackedDataContainerRef>();
	return 0;
}

// Nested containers may point back at themselves, so every input gets a fixed budget of reads.
static int fuzz_budget = 0;

static void fuzz_read(Object *p_container, int p_depth) {
	if (--fuzz_budget < 0) {
		return;
	}
	const Variant keys[] = { 0, 1, 2.5, -1, "a", "k", StringName("a") };
	for (const Variant &key : keys) {
		bool valid = false;
		const Variant value = p_container->getvar(key, &valid);
		Ref<PackedDataContainerRef> nested = value;
		if (nested.is_valid() && p_depth < 8) {
			fuzz_read(nested.ptr(), p_depth + 1);
		}
	}
	Array iter;
	iter.push_back(Variant());
	int guard = 0;
	for (Variant more = p_container->call("_iter_init", iter); more.booleanize() && guard < 64 && fuzz_budget > 0; more = p_container->call("_iter_next", iter), guard++) {
		Ref<PackedDataContainerRef> nested = p_container->call("_iter_get", iter[0]);
		if (nested.is_valid() && p_depth < 8) {
			fuzz_read(nested.ptr(), p_depth + 1);
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size));
	if (p_size > 0) {
		memcpy(bytes.ptrw(), p_data, p_size);
	}
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	pdc->set("__data__", bytes);
	pdc->size();
	fuzz_budget = 16;
	fuzz_read(pdc.ptr(), 0);
	return 0;
}
