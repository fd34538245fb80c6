#include "core/io/stream_peer.h"

#include "tests/allocation_probe.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
