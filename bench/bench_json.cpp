// JSON reading and writing on three generated corpora shaped like the usual JSON benchmark files:
// - twitter: an array of status objects with texts (escapes, non-ASCII), large ids, booleans, nulls and
//   nested user and entity objects;
// - canada: a feature collection of polygons, long arrays of [longitude, latitude] pairs with 15 digits;
// - citm: objects keyed by numeric ids holding objects, arrays of ids and nested arrays of objects.
// Each is parsed by JSON::_parse_string (from the decoded String, and from UTF-8 bytes including their
// decoding) and written back compactly by JSON::stringify, against RapidJSON's DOM parse and its Writer
// in the same binary. Parse times end when the document is made; releasing it is not timed on either
// side. MB/s are of the UTF-8 text; ratios are time over RapidJSON's time.

#include "core/io/json.h"
#include "core/os/heap_policy.h"

#include "bench/bench_best_time.h"

#include <benchmark/benchmark.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#ifdef ORVID_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

namespace {

struct BenchJSONRandom {
	uint64_t state = 0x9E3779B97F4A7C15ull;
	uint32_t next() {
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		return uint32_t(state >> 33);
	}
	uint32_t below(uint32_t p_n) { return next() % p_n; }
	double unit() { return next() / 2147483648.0; }
};

void bench_json_word(BenchJSONRandom &r, std::string &out) {
	static const char *const words[] = { "the", "game", "engine", "runs", "fast", "caf\xc3\xa9", "na\xc3\xafve", "\xe6\x97\xa5\xe6\x9c\xac", "quote\\\"d", "line\\nbreak", "tab\\there", "emoji \\ud83d\\ude00", "http:\\/\\/t.co\\/x" };
	out += words[r.below(sizeof(words) / sizeof(words[0]))];
}

void bench_json_text(BenchJSONRandom &r, std::string &out, int p_words) {
	out += '"';
	for (int i = 0; i < p_words; i++) {
		if (i) {
			out += ' ';
		}
		bench_json_word(r, out);
	}
	out += '"';
}

std::string bench_json_twitter() {
	BenchJSONRandom r;
	std::string out = "{\"statuses\":[";
	char buffer[256];
	for (int i = 0; i < 1500; i++) {
		if (i) {
			out += ',';
		}
		snprintf(buffer, sizeof(buffer), "{\"created_at\":\"Sun Aug 31 00:29:%02d +0000 2014\",\"id\":%llu,\"id_str\":\"%llu\",\"text\":", i % 60, 505874924095815681ull + i, 505874924095815681ull + i);
		out += buffer;
		bench_json_text(r, out, 8 + int(r.below(12)));
		snprintf(buffer, sizeof(buffer), ",\"truncated\":false,\"in_reply_to_status_id\":null,\"retweet_count\":%u,\"favorited\":%s,\"lang\":\"ja\",\"metadata\":{\"result_type\":\"recent\",\"iso_language_code\":\"ja\"},", r.below(1000), r.below(2) ? "true" : "false");
		out += buffer;
		snprintf(buffer, sizeof(buffer), "\"user\":{\"id\":%u,\"name\":\"user_%d\",\"screen_name\":\"u%d\",\"location\":", r.next(), i, i);
		out += buffer;
		bench_json_text(r, out, 2);
		out += ",\"description\":";
		bench_json_text(r, out, 10);
		snprintf(buffer, sizeof(buffer), ",\"followers_count\":%u,\"friends_count\":%u,\"verified\":false,\"profile_background_color\":\"C0DEED\",\"default_profile\":true},", r.below(100000), r.below(5000));
		out += buffer;
		out += "\"entities\":{\"hashtags\":[],\"symbols\":[],\"urls\":[{\"url\":\"http:\\/\\/t.co\\/abc\",\"indices\":[";
		snprintf(buffer, sizeof(buffer), "%u,%u]}],\"user_mentions\":[{\"screen_name\":\"m%u\",\"id\":%u,\"indices\":[0,%u]}]}}", r.below(50), 50 + r.below(50), r.below(999), r.next(), r.below(20));
		out += buffer;
	}
	out += "],\"search_metadata\":{\"completed_in\":0.087,\"max_id\":505874924095815681,\"count\":100}}";
	return out;
}

std::string bench_json_canada() {
	BenchJSONRandom r;
	std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
	char buffer[96];
	for (int f = 0; f < 8; f++) {
		if (f) {
			out += ',';
		}
		out += "{\"type\":\"Feature\",\"properties\":{\"name\":\"Canada\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[";
		for (int ring = 0; ring < 6; ring++) {
			if (ring) {
				out += ',';
			}
			out += '[';
			for (int p = 0; p < 1200; p++) {
				snprintf(buffer, sizeof(buffer), "%s[%.15g,%.15g]", p ? "," : "", -140.0 + r.unit() * 80.0, 42.0 + r.unit() * 40.0);
				out += buffer;
			}
			out += ']';
		}
		out += "]}}";
	}
	out += "]}";
	return out;
}

std::string bench_json_citm() {
	BenchJSONRandom r;
	char buffer[256];
	std::string out = "{\"areaNames\":{";
	for (int i = 0; i < 300; i++) {
		snprintf(buffer, sizeof(buffer), "%s\"%u\":\"Arri\xc3\xa8re-sc\xc3\xa8ne %d\"", i ? "," : "", 205705993u + i, i);
		out += buffer;
	}
	out += "},\"events\":{";
	for (int i = 0; i < 1200; i++) {
		const unsigned id = 138586341u + i * 7;
		snprintf(buffer, sizeof(buffer), "%s\"%u\":{\"description\":null,\"id\":%u,\"logo\":null,\"name\":\"Event %d\",\"subTopicIds\":[337184269,337184283,%u],\"subjectCode\":null,\"subtitle\":null,\"topicIds\":[324846099,%u]}", i ? "," : "", id, id, i, 337184000u + r.below(1000), 107888604u + r.below(1000));
		out += buffer;
	}
	out += "},\"performances\":[";
	for (int i = 0; i < 900; i++) {
		snprintf(buffer, sizeof(buffer), "%s{\"eventId\":%u,\"id\":%u,\"logo\":\"\\/images\\/UE0AAAAACEKo6QAAAAZDSVRN\",\"name\":null,\"prices\":[", i ? "," : "", 138586341u + r.below(8400), 339887544u + i);
		out += buffer;
		for (int p = 0; p < 4; p++) {
			snprintf(buffer, sizeof(buffer), "%s{\"amount\":%u,\"audienceSubCategoryId\":337100890,\"seatCategoryId\":%u}", p ? "," : "", 9000 + r.below(90000), 338937295u + p);
			out += buffer;
		}
		out += "],\"seatCategories\":[";
		for (int s = 0; s < 3; s++) {
			snprintf(buffer, sizeof(buffer), "%s{\"areas\":[{\"areaId\":205705999,\"blockIds\":[]},{\"areaId\":%u,\"blockIds\":[]}],\"seatCategoryId\":%u}", s ? "," : "", 205705993u + r.below(300), 338937295u + s);
			out += buffer;
		}
		snprintf(buffer, sizeof(buffer), "],\"seatMapImage\":null,\"start\":%llu,\"venueCode\":\"PLEYEL_PLEYEL\"}", 1372701600000ull + i * 86400000ull);
		out += buffer;
	}
	out += "]}";
	return out;
}

struct BenchJSONCorpus {
	const char *name;
	std::string utf8;
	String text;
	Variant value;
};

BenchJSONCorpus &bench_json_corpus(int p_index) {
	static BenchJSONCorpus corpora[3] = {
		{ "twitter", bench_json_twitter(), String(), Variant() },
		{ "canada", bench_json_canada(), String(), Variant() },
		{ "citm", bench_json_citm(), String(), Variant() },
	};
	BenchJSONCorpus &c = corpora[p_index];
	if (c.text.is_empty()) {
		c.text.parse_utf8(c.utf8.data(), int64_t(c.utf8.size()));
		String message;
		int line = 0;
		if (JSON::_parse_string(c.text, c.value, message, line) != OK) {
			fprintf(stderr, "bench: the %s corpus does not parse: %s at line %d\n", c.name, message.utf8().get_data(), line);
		}
	}
	return c;
}

BenchBestTimes bench_json_times({
        { "parse twitter", "rapidjson parse twitter" },
        { "parse canada", "rapidjson parse canada" },
        { "parse citm", "rapidjson parse citm" },
        { "parse utf8 twitter", "rapidjson parse twitter" },
        { "parse utf8 canada", "rapidjson parse canada" },
        { "parse utf8 citm", "rapidjson parse citm" },
        { "parse and release utf8 twitter", "rapidjson parse and release twitter" },
        { "parse and release utf8 canada", "rapidjson parse and release canada" },
        { "parse and release utf8 citm", "rapidjson parse and release citm" },
        { "write twitter", "rapidjson write twitter" },
        { "write canada", "rapidjson write canada" },
        { "write citm", "rapidjson write citm" },
});

// Times only making the result: what a pass returns is released after its time is taken, since a
// parsed document outlives its parse and both sides free theirs differently (RapidJSON in one pool).
// glibc hands the top of its heap back to the system when a release frees enough of it there, and maps
// large blocks afresh each time, and the next pass then pays for faulting those pages in again: a cost
// of the untimed release that falls on whichever side's blocks happen to end the heap. Both sides keep
// their pages while their parses run; the engine's heap policy is set back after.
template <typename F>
void bench_json_run(benchmark::State &p_state, const std::string &p_name, int64_t p_bytes, F p_pass) {
#ifdef __GLIBC__
	mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
	mallopt(M_MMAP_THRESHOLD, HeapPolicy::MAP_THRESHOLD);
#endif
	double best = 0;
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		auto result = p_pass();
		const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
		benchmark::DoNotOptimize(result);
		p_state.PauseTiming();
		result = decltype(result)();
		p_state.ResumeTiming();
		best = best == 0 || ns < best ? ns : best;
	}
#ifdef __GLIBC__
	mallopt(M_TRIM_THRESHOLD, HeapPolicy::TRIM_THRESHOLD);
	mallopt(M_MMAP_THRESHOLD, HeapPolicy::MAP_THRESHOLD);
#endif
	double &kept = bench_json_times.nanoseconds[p_name];
	kept = kept == 0 || best < kept ? best : kept;
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * p_bytes);
}

void BM_JSONParse(benchmark::State &p_state) {
	BenchJSONCorpus &c = bench_json_corpus(int(p_state.range(0)));
	bench_json_run(p_state, std::string("parse ") + c.name, int64_t(c.utf8.size()), [&c] {
		Variant value;
		String message;
		int line = 0;
		JSON::_parse_string(c.text, value, message, line);
		return value;
	});
}
BENCHMARK(BM_JSONParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same from the file's bytes: decoding UTF-8 into a String is part of every real load.
void BM_JSONParseUTF8(benchmark::State &p_state) {
	BenchJSONCorpus &c = bench_json_corpus(int(p_state.range(0)));
	bench_json_run(p_state, std::string("parse utf8 ") + c.name, int64_t(c.utf8.size()), [&c] {
		String text;
		text.parse_utf8(c.utf8.data(), int64_t(c.utf8.size()));
		Variant value;
		String message;
		int line = 0;
		JSON::_parse_string(text, value, message, line);
		return value;
	});
}
BENCHMARK(BM_JSONParseUTF8)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same with the document freed inside the time: every loaded document is released in the end,
// and releasing costs each side differently (RapidJSON frees its pool at once).
void BM_JSONParseAndReleaseUTF8(benchmark::State &p_state) {
	BenchJSONCorpus &c = bench_json_corpus(int(p_state.range(0)));
	bench_json_run(p_state, std::string("parse and release utf8 ") + c.name, int64_t(c.utf8.size()), [&c] {
		String text;
		text.parse_utf8(c.utf8.data(), int64_t(c.utf8.size()));
		Variant value;
		String message;
		int line = 0;
		JSON::_parse_string(text, value, message, line);
		return value.get_type() == Variant::NIL;
	});
}
BENCHMARK(BM_JSONParseAndReleaseUTF8)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_JSONWrite(benchmark::State &p_state) {
	BenchJSONCorpus &c = bench_json_corpus(int(p_state.range(0)));
	bench_json_times.run(p_state, std::string("write ") + c.name, int64_t(c.utf8.size()), [&c] {
		return JSON::stringify(c.value, "", false).length();
	});
}
BENCHMARK(BM_JSONWrite)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#ifdef ORVID_BENCH_RAPIDJSON
void BM_JSONParseRapidJSON(benchmark::State &p_state) {
	BenchJSONCorpus &c = bench_json_corpus(int(p_state.range(0)));
	bench_json_run(p_state, std::string("rapidjson parse ") + c.name, int64_t(c.utf8.size()), [&c] {
		std::unique_ptr<rapidjson::Document> document = std::make_unique<rapidjson::Document>();
		document->Parse(c.utf8.data(), c.utf8.size());
		return document;
	});
}
BENCHMARK(BM_JSONParseRapidJSON)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_JSONParseAndReleaseRapidJSON(benchmark::State &p_state) {
	BenchJSONCorpus &c = bench_json_corpus(int(p_state.range(0)));
	bench_json_run(p_state, std::string("rapidjson parse and release ") + c.name, int64_t(c.utf8.size()), [&c] {
		rapidjson::Document document;
		document.Parse(c.utf8.data(), c.utf8.size());
		return document.HasParseError();
	});
}
BENCHMARK(BM_JSONParseAndReleaseRapidJSON)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_JSONWriteRapidJSON(benchmark::State &p_state) {
	BenchJSONCorpus &c = bench_json_corpus(int(p_state.range(0)));
	rapidjson::Document document;
	document.Parse(c.utf8.data(), c.utf8.size());
	bench_json_times.run(p_state, std::string("rapidjson write ") + c.name, int64_t(c.utf8.size()), [&document] {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		document.Accept(writer);
		return buffer.GetSize();
	});
}
BENCHMARK(BM_JSONWriteRapidJSON)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif

} // namespace
