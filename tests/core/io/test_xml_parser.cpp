#include "core/io/xml_parser.h"

#include "tests/core/io/io_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace test_xml_parser {

// Every node of a document as one line: its kind, name or content, attributes and offset.
std::string walk(XMLParser &p_parser) {
	static const char *const kinds[] = { "none", "element", "end", "text", "comment", "cdata", "unknown" };
	std::string out;
	ReportCapture quiet;
	while (p_parser.read() == OK) {
		const XMLParser::NodeType type = p_parser.get_node_type();
		out += std::string(kinds[type]) + "(" + (type == XMLParser::NODE_TEXT ? p_parser.get_node_data() : p_parser.get_node_name()).utf8().get_data();
		if (type == XMLParser::NODE_ELEMENT) {
			for (int i = 0; i < p_parser.get_attribute_count(); i++) {
				out += std::string(" ") + p_parser.get_attribute_name(i).utf8().get_data() + "=" + p_parser.get_attribute_value(i).utf8().get_data();
			}
			out += p_parser.is_empty() ? " /" : "";
		}
		out += ")@" + std::to_string(p_parser.get_node_offset()) + " ";
	}
	return out;
}

std::string walk_text(const std::string &p_text) {
	Ref<XMLParser> parser;
	parser.instantiate();
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(p_text.size()));
	memcpy(bytes.ptrw(), p_text.data(), p_text.size());
	EXPECT_EQ(parser->open_buffer(bytes), OK);
	return walk(**parser);
}

TEST(XMLParser, NodesFollowTheCuttingRules) {
	const struct {
		const char *text;
		const char *nodes;
	} cases[] = {
		{ "<a>x</a>", "element(a)@0 text(x)@3 end(a)@4 " },
		{ "<a/>x", "element(a /)@0 " },
		{ "<a>\n<b/></a>", "element(a)@0 element(b /)@3 end(a)@8 " },
		{ "<a>\n\n\n<b/></a>", "element(a)@0 text(\n\n\n)@3 element(b /)@6 end(a)@10 " },
		{ "<a></a>\r\n", "element(a)@0 end(a)@3 " },
		{ "<a></a>\n", "element(a)@0 end(a)@3 " },
		{ "<t x = 'v' y \"w\" q='say \"hi\"'>.", "element(t x=v y=w q=say \"hi\")@0 " },
		{ "<t x'v' y='w'>.", "element(t x'v'=w)@0 " },
		{ "<t v='&lt;&amp;&#65;&#x42;&zz;'>.", "element(t v=<&AB&zz;)@0 " },
		{ "<t a>text 'q' more</t>", "element(t a>text=q)@0 " },
		{ "</a ><br/ ><br/>.", "end(a )@0 element(br /)@5 element(br /)@11 " },
		{ "<?xml version='1.0'?><r/>", "unknown(?xml version='1.0'?)@0 element(r /)@21 " },
		{ "<!DOCTYPE x [<!ELEMENT a>]><r/>", "comment(DOCTYPE x [<!ELEMENT a>])@0 element(r /)@27 " },
		{ "<!-- a -- b --><![CDATA[<x>&amp;]]><r/>", "comment( a -- b )@0 cdata(<x>&amp;)@15 element(r /)@35 " },
		{ "<r>&lt;a&gt; &#0; &#xZZ;</r>", "element(r)@0 text(<a> &#0; &#xZZ;)@3 end(r)@24 " },
		{ "<!-- open", "comment( open)@0 " },
		{ "<a b='open", "element(a b=open)@0 " },
		{ "<![CD", "cdata()@0 " },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(walk_text(c.text), c.nodes) << c.text;
	}
}

TEST(XMLParser, LinesSeekAndSkip) {
	Ref<XMLParser> parser;
	parser.instantiate();
	const std::string text = "<root><!-- one\ntwo\nthree --><a><b><c/></b><d></d></a><e x='1'/></root>";
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(text.size()));
	memcpy(bytes.ptrw(), text.data(), text.size());
	ASSERT_EQ(parser->open_buffer(bytes), OK);
	ASSERT_EQ(parser->read(), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_COMMENT);
	EXPECT_EQ(parser->get_current_line(), 2);

	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), "a");
	parser->skip_section();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser->get_node_name(), "a");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), "e");
	const uint64_t e_offset = parser->get_node_offset();
	parser->skip_section(); // Empty: nothing happens.
	EXPECT_EQ(parser->get_node_name(), "e");
	EXPECT_TRUE(parser->has_attribute("x"));
	EXPECT_EQ(parser->get_named_attribute_value_safe("y"), "");

	ReportCapture capture;
	EXPECT_EQ(parser->get_named_attribute_value("y"), "");
	EXPECT_EQ(capture.reports.back().message, "Attribute not found: 'y'.");
	EXPECT_EQ(parser->get_node_data(), "");
	EXPECT_EQ(parser->get_attribute_name(5), "");

	EXPECT_EQ(parser->seek(0), OK);
	EXPECT_EQ(parser->get_node_name(), "root");
	EXPECT_EQ(parser->seek(e_offset), OK);
	EXPECT_EQ(parser->get_node_name(), "e");
	EXPECT_EQ(parser->seek(uint64_t(text.size())), ERR_FILE_EOF);

	Ref<XMLParser> fresh;
	fresh.instantiate();
	EXPECT_EQ(fresh->read(), ERR_FILE_EOF);
	EXPECT_EQ(fresh->seek(0), ERR_FILE_EOF);
	EXPECT_EQ(fresh->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	EXPECT_EQ(fresh->_open_buffer(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_EQ(fresh->_open_buffer((const uint8_t *)"x", 0), ERR_INVALID_DATA);
}

TEST(XMLParser, BufferInPlaceStopsAtItsLength) {
	// The bytes after the length are not part of the document and are never read.
	const char text[] = "<a x='1'>tail</a>GARBAGE";
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->_open_buffer((const uint8_t *)text, 13), OK);
	EXPECT_EQ(walk(**parser), "element(a x=1)@0 text(tail)@9 ");
}

class XMLParserFiles : public io_test::FileTest {};

TEST_F(XMLParserFiles, OpensFiles) {
	io_test::write_bytes(native("doc.xml"), io_test::bytes_of(std::string("<a>\xc3\xa9</a>")));
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open(path("doc.xml")), OK);
	EXPECT_EQ(walk(**parser), "element(a)@0 text(\xc3\xa9)@3 end(a)@5 ");

	ReportCapture capture;
	io_test::write_bytes(native("empty.xml"), {});
	EXPECT_EQ(parser->open(path("empty.xml")), ERR_FILE_CORRUPT);
	EXPECT_NE(parser->open(path("missing.xml")), OK);
	EXPECT_EQ(capture.reports.back().message, "Cannot open file '" + native("missing.xml") + "'.");
	EXPECT_EQ(parser->seek(0), OK) << "a failed open keeps the previous document";
	EXPECT_EQ(parser->get_node_name(), "a");
}

} // namespace test_xml_parser
