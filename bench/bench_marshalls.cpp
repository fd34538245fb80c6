// The binary value encoding per message, as the debugger and network peers use it: encode (measure,
// then write into a buffer of that size) and decode of
// - small: a command name and three numbers, as a debugger's frame messages;
// - inspect: a command with an object's list of twenty properties (name, type, value), as a debugger's
//   object inspection;
// - arrays: a dictionary of packed arrays of 256 floats, vectors and ints, as replicated state.
// Google Benchmark reports the time per message.

#include "core/io/marshalls.h"

#include <benchmark/benchmark.h>

#include <vector>

static Variant bench_marshalls_message(int p_kind) {
	Array message;
	switch (p_kind) {
		case 0:
			message.push_back("servers:frame");
			message.push_back(int64_t(1234));
			message.push_back(16.6);
			message.push_back(0.25);
			break;
		case 1: {
			message.push_back("scene:inspect_object");
			Array properties;
			for (int i = 0; i < 20; i++) {
				Array property;
				property.push_back(vformat("property_%d", i));
				property.push_back(int64_t(i % 5));
				switch (i % 4) {
					case 0:
						property.push_back(Vector3(i, i * 0.5, -i));
						break;
					case 1:
						property.push_back(String("some text value"));
						break;
					case 2:
						property.push_back(Transform3D());
						break;
					default:
						property.push_back(int64_t(i) << 33);
						break;
				}
				properties.push_back(property);
			}
			message.push_back(properties);
		} break;
		default: {
			Dictionary state;
			PackedFloat32Array floats;
			PackedVector3Array vectors;
			PackedInt32Array ints;
			for (int i = 0; i < 256; i++) {
				floats.push_back(i * 0.5f);
				vectors.push_back(Vector3(i, -i, i * 2));
				ints.push_back(i * 7);
			}
			state["floats"] = floats;
			state["positions"] = vectors;
			state["ids"] = ints;
			message.push_back("sync:state");
			message.push_back(state);
		} break;
	}
	return message;
}

static void BM_MarshallsEncode(benchmark::State &state) {
	const Variant message = bench_marshalls_message(int(state.range(0)));
	std::vector<uint8_t> buffer;
	for (auto _ : state) {
		int len = 0;
		encode_variant(message, nullptr, len);
		buffer.resize(len);
		encode_variant(message, buffer.data(), len);
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_MarshallsEncode)->Arg(0)->Arg(1)->Arg(2);

static void BM_MarshallsDecode(benchmark::State &state) {
	const Variant message = bench_marshalls_message(int(state.range(0)));
	int len = 0;
	encode_variant(message, nullptr, len);
	std::vector<uint8_t> buffer(len);
	encode_variant(message, buffer.data(), len);
	for (auto _ : state) {
		Variant out;
		decode_variant(out, buffer.data(), len);
		benchmark::DoNotOptimize(out);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * len);
}
BENCHMARK(BM_MarshallsDecode)->Arg(0)->Arg(1)->Arg(2);
