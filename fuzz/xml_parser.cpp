// Reads fuzz bytes as an XML document, both from the parser's own copy and in place from a buffer that
// has no 0 byte after it, node by node with every accessor, then seeks to each node's offset and skips
// sections. Checks: no crash, no hang and no byte read past the document; the two ways of opening give
// the same nodes.

#include "core/io/xml_parser.h"

#include "fuzz/variant_parser_fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	Ref<XMLParser> first;
	first.instantiate();
	return 0;
}

static uint64_t fuzz_walk(XMLParser &p_parser, std::vector<uint64_t> &r_offsets) {
	uint64_t digest = 0;
	int guard = 0;
	while (p_parser.read() == OK && guard++ < 100000) {
		digest = digest * 31 + uint64_t(p_parser.get_node_type());
		digest = digest * 31 + uint64_t(p_parser.get_node_name().hash()) + uint64_t(p_parser.get_node_data().hash());
		for (int i = 0; i < p_parser.get_attribute_count(); i++) {
			digest = digest * 31 + p_parser.get_attribute_name(i).hash() + p_parser.get_attribute_value(i).hash();
		}
		digest = digest * 31 + uint64_t(p_parser.get_current_line());
		r_offsets.push_back(p_parser.get_node_offset());
	}
	return digest;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size == 0) {
		return 0;
	}
	// The in-place buffer is an exact-size heap copy, so a read past its end is caught.
	std::vector<uint8_t> exact(p_data, p_data + p_size);
	Ref<XMLParser> in_place;
	in_place.instantiate();
	in_place->_open_buffer(exact.data(), exact.size());
	std::vector<uint64_t> offsets;
	const uint64_t digest_in_place = fuzz_walk(**in_place, offsets);

	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_size));
	memcpy(bytes.ptrw(), p_data, p_size);
	Ref<XMLParser> copied;
	copied.instantiate();
	copied->open_buffer(bytes);
	std::vector<uint64_t> copied_offsets;
	if (fuzz_walk(**copied, copied_offsets) != digest_in_place) {
		abort();
	}

	for (size_t i = 0; i < offsets.size() && i < 64; i++) {
		if (in_place->seek(offsets[i]) == OK) {
			in_place->skip_section();
		}
	}
	return 0;
}
