#include "core/io/stream_peer.h"

#include "core/io/marshalls.h"

#include "tests/allocation_probe.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A peer reading from a fixed list of bytes; a read past its end fails.
class BytesPeer : public StreamPeer {
public:
	std::vector<uint8_t> bytes;
	size_t at = 0;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		bytes.insert(bytes.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		if (bytes.size() - at < size_t(p_bytes)) {
			at = bytes.size();
			return ERR_FILE_EOF;
		}
		std::copy(bytes.begin() + at, bytes.begin() + at + p_bytes, p_buffer);
		at += p_bytes;
		return OK;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = std::min<int>(p_bytes, int(bytes.size() - at));
		return get_data(p_buffer, r_received);
	}
	int get_available_bytes() const override { return int(bytes.size() - at); }
};

// A string longer than one read step arrives whole; a length the peer claims but does not send costs
// memory only for what arrives, whatever the claim.
TEST(StreamPeer, StringReadsGrowWithWhatArrives) {
	Ref<BytesPeer> peer;
	peer.instantiate();
	const String long_text = String::utf8("\xC3\xA9" "abc").repeat(50000);
	peer->put_utf8_string(long_text);
	peer->put_utf8_string("");
	EXPECT_EQ(peer->get_utf8_string(), long_text);
	EXPECT_EQ(peer->get_utf8_string(), "");

	struct Case {
		const char *name;
		int claimed;
		int sent;
	} cases[] = {
		{ "two gigabytes claimed, three bytes sent", 0x7FFFFFFF, 3 },
		{ "a megabyte claimed, nothing sent", 1 << 20, 0 },
	};
	for (const Case &c : cases) {
		peer.instantiate();
		peer->put_u32(uint32_t(c.claimed));
		for (int i = 0; i < c.sent; i++) {
			peer->put_u8('a');
		}
		ReportCapture capture;
		AllocationProbe probe;
		EXPECT_EQ(peer->get_utf8_string(), "") << c.name;
		EXPECT_GE(capture.count(), 1u) << c.name;
		if (AllocationProbe::available()) {
			EXPECT_LT(probe.largest(), size_t(256 * 1024)) << c.name;
		}
	}
}

template <typename... V>
Array make_array(const V &...p_values) {
	Array a;
	(a.push_back(Variant(p_values)), ...);
	return a;
}

std::vector<uint8_t> written(const std::function<void(StreamPeer &)> &p_write, bool p_big_endian = false) {
	Ref<BytesPeer> peer;
	peer.instantiate();
	peer->set_big_endian(p_big_endian);
	p_write(**peer);
	return peer->bytes;
}

Ref<BytesPeer> reading(std::vector<uint8_t> p_bytes) {
	Ref<BytesPeer> peer;
	peer.instantiate();
	peer->bytes = std::move(p_bytes);
	return peer;
}

float float_of_bits(uint32_t p_bits) {
	float f;
	memcpy(&f, &p_bits, 4);
	return f;
}

TEST(StreamPeer, TypedWritesLayBytesInPeerOrder) {
	struct Case {
		const char *name;
		std::function<void(StreamPeer &)> write;
		bool big_endian;
		std::vector<uint8_t> bytes;
		int reports; // -1: the string code's own report, not counted here.
	} cases[] = {
		{ "u16", [](StreamPeer &p) { p.put_u16(0x1234); }, false, { 0x34, 0x12 }, 0 },
		{ "u16 big-endian", [](StreamPeer &p) { p.put_u16(0x1234); }, true, { 0x12, 0x34 }, 0 },
		{ "32 negative", [](StreamPeer &p) { p.put_32(-2); }, false, { 0xFE, 0xFF, 0xFF, 0xFF }, 0 },
		{ "64 big-endian", [](StreamPeer &p) { p.put_64(0x0102030405060708); }, true, { 1, 2, 3, 4, 5, 6, 7, 8 }, 0 },
		{ "half one", [](StreamPeer &p) { p.put_half(1.0f); }, false, { 0x00, 0x3C }, 0 },
		{ "half over range", [](StreamPeer &p) { p.put_half(70000.0f); }, false, { 0x00, 0x7C }, 0 },
		{ "half tiny negative", [](StreamPeer &p) { p.put_half(-1e-6f); }, false, { 0x00, 0x00 }, 0 },
		{ "half NaN", [](StreamPeer &p) { p.put_half(NAN); }, false, { 0xFF, 0x7F }, 0 },
		{ "half truncates", [](StreamPeer &p) { p.put_half(1.000732421875f); }, false, { 0x00, 0x3C }, 0 },
		{ "half largest finite", [](StreamPeer &p) { p.put_half(65535.0f); }, false, { 0xFF, 0x7B }, 0 },
		{ "half big-endian", [](StreamPeer &p) { p.put_half(1.0f); }, true, { 0x3C, 0x00 }, 0 },
		{ "float", [](StreamPeer &p) { p.put_float(1.0f); }, false, { 0x00, 0x00, 0x80, 0x3F }, 0 },
		{ "double big-endian", [](StreamPeer &p) { p.put_double(-2.0); }, true, { 0xC0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
		{ "ascii string of a non-ASCII character", [](StreamPeer &p) { p.put_string(String::utf8("\xC3\xA9")); }, false, { 1, 0, 0, 0, 0x20 }, -1 },
		{ "empty string", [](StreamPeer &p) { p.put_string(""); }, false, { 0, 0, 0, 0 }, 0 },
		{ "utf8 string", [](StreamPeer &p) { p.put_utf8_string(String::utf8("\xC3\xA9")); }, false, { 2, 0, 0, 0, 0xC3, 0xA9 }, 0 },
	};
	for (const Case &c : cases) {
		ReportCapture capture;
		EXPECT_EQ(written(c.write, c.big_endian), c.bytes) << c.name;
		if (c.reports >= 0) {
			EXPECT_EQ(capture.count(), size_t(c.reports)) << c.name;
		}
	}

	// Only the length prefix follows the byte order; the encoding itself is fixed.
	const std::vector<uint8_t> little = written([](StreamPeer &p) { p.put_var(Variant(258)); });
	const std::vector<uint8_t> big = written([](StreamPeer &p) { p.put_var(Variant(258)); }, true);
	ASSERT_EQ(little.size(), big.size());
	ASSERT_GT(little.size(), 4u);
	EXPECT_EQ(std::vector<uint8_t>(little.begin(), little.begin() + 4), std::vector<uint8_t>(big.rbegin() + (big.size() - 4), big.rend()));
	EXPECT_TRUE(std::equal(little.begin() + 4, little.end(), big.begin() + 4));
	EXPECT_EQ(int(little[0]), int(little.size() - 4));
}

TEST(StreamPeer, TypedReadsDecodeAndRefuseBadLengths) {
	EXPECT_EQ(reading({ 0xFF })->get_8(), -1);
	EXPECT_EQ(reading({ 0xFF })->get_u8(), 255);
	EXPECT_EQ(reading({})->get_u8(), 0);
	EXPECT_EQ(reading({ 0xFE, 0xFF })->get_16(), -2);
	EXPECT_EQ(reading({ 0x01, 0x00 })->get_half(), std::ldexp(1.0f, -24));
	const float negative_zero = reading({ 0x00, 0x80 })->get_half();
	EXPECT_EQ(negative_zero, 0.0f);
	EXPECT_TRUE(std::signbit(negative_zero));
	EXPECT_EQ(reading({ 0x00, 0x00, 0x80, 0x3F })->get_float(), 1.0f);

	EXPECT_EQ(reading({ 1, 0, 0, 0, 0xE9 })->get_string(), String::utf8("\xC3\xA9"));
	EXPECT_EQ(reading({ 2, 0, 0, 0, 0xC3, 0xA9 })->get_utf8_string(), String::utf8("\xC3\xA9"));
	Ref<BytesPeer> embedded_zero = reading({ 0x61, 0x00, 0x62 });
	EXPECT_EQ(embedded_zero->get_string(3), "a");
	EXPECT_EQ(embedded_zero->get_available_bytes(), 0);

	struct Refused {
		const char *name;
		std::function<Variant(StreamPeer &)> read;
	} refused[] = {
		{ "string", [](StreamPeer &p) { return Variant(p.get_string()); } },
		{ "utf8 string", [](StreamPeer &p) { return Variant(p.get_utf8_string()); } },
		{ "value", [](StreamPeer &p) { return p.get_var(); } },
	};
	for (const Refused &r : refused) {
		Ref<BytesPeer> peer = reading({ 0xFE, 0xFF, 0xFF, 0xFF, 7, 7 });
		ReportCapture capture;
		const Variant got = r.read(**peer);
		EXPECT_TRUE(got.get_type() == Variant::NIL || got == Variant(String())) << r.name;
		EXPECT_EQ(capture.count(), 1u) << r.name;
		EXPECT_EQ(peer->get_available_bytes(), 2) << r.name << ": only the prefix is consumed";
	}

	Ref<BytesPeer> peer;
	peer.instantiate();
	Dictionary value;
	value["key"] = make_array(1, 2.5, "three");
	peer->put_var(value);
	EXPECT_EQ(peer->get_var(), Variant(value));
}

// Every finite and infinite half survives the trip through a float; NaNs stay NaNs.
TEST(StreamPeer, HalfPrecisionRoundTrips) {
	for (uint32_t h = 0; h <= 0xFFFF; h++) {
		const float f = StreamPeer::half_bits_to_float(uint16_t(h));
		const uint32_t exponent = (h >> 10) & 0x1F;
		if (exponent == 31 && (h & 0x3FF)) {
			ASSERT_TRUE(std::isnan(f)) << h;
			continue;
		}
		if (exponent == 0) {
			// Subnormal halves read exactly; written back they flush to zero.
			ASSERT_EQ(f, std::ldexp(float(h & 0x3FF), -24) * ((h & 0x8000) ? -1.0f : 1.0f)) << h;
			continue;
		}
		ASSERT_EQ(StreamPeer::float_to_half_bits(f), h) << h;
	}
	EXPECT_EQ(StreamPeer::float_to_half_bits(float_of_bits(0x7F800001)) & 0x3FF, 0x3FF);
}

// The script forms allocate and check before they reach the peer.
TEST(StreamPeer, ScriptFormsWrapTheByteOperations) {
	class FailingPeer : public BytesPeer {
	public:
		int calls = 0;
		Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
			calls++;
			r_sent = 5;
			return ERR_BUSY;
		}
		Error get_data(uint8_t *p_buffer, int p_bytes) override {
			calls++;
			return BytesPeer::get_data(p_buffer, p_bytes);
		}
	};
	Ref<FailingPeer> peer;
	peer.instantiate();
	Callable::CallError error;

	const Variant minus_one = -1;
	const Variant *args[] = { &minus_one };
	Array result = peer->callp("get_data", args, 1, error);
	ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int(result[0]), int(ERR_OUT_OF_MEMORY));
	EXPECT_EQ(PackedByteArray(result[1]).size(), 0);

	const Variant empty = PackedByteArray();
	const Variant *empty_args[] = { &empty };
	EXPECT_EQ(int(peer->callp("put_data", empty_args, 1, error)), int(OK));
	result = peer->callp("put_partial_data", empty_args, 1, error);
	EXPECT_EQ(result, make_array(OK, 0));
	EXPECT_EQ(peer->calls, 0);

	PackedByteArray three;
	three.push_back(1);
	three.push_back(2);
	three.push_back(3);
	const Variant some = three;
	const Variant *some_args[] = { &some };
	result = peer->callp("put_partial_data", some_args, 1, error);
	EXPECT_EQ(result, make_array(ERR_BUSY, 0));

	const Variant four = 4;
	const Variant *four_args[] = { &four };
	peer->bytes = { 9, 8 };
	result = peer->callp("get_data", four_args, 1, error);
	EXPECT_EQ(int(result[0]), int(ERR_FILE_EOF));
	EXPECT_EQ(PackedByteArray(result[1]).size(), 4);
}

} // namespace
