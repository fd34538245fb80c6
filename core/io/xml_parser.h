#pragma once

// XMLParser: a forward-only pull reader of an XML document held in memory. Each read recognizes one node
// at the cursor (element start or end, text, comment or other "<!" markup, CDATA, "<?" definition) and
// exposes its type, name or content, attributes and offset. It builds no tree, tracks no nesting and
// rejects nothing: it only cuts the bytes at a few delimiters, and what it reports for malformed markup
// follows from those cuts, which callers rely on.
//
// The document is either the parser's own copy (ending in a 0 byte) or a caller's buffer read in place;
// every scan stops at a 0 byte or at the document's length, so no byte past the end is read. One thread
// uses one parser.

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"

class XMLParser : public RefCounted {
	OVCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	uint8_t *data_copy = nullptr;
	const uint8_t *data = nullptr;
	const uint8_t *cursor = nullptr;
	uint64_t length = 0;
	uint64_t current_line = 0;
	String node_name;
	bool node_empty = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;
	Vector<Attribute> attributes;

	// The byte at an offset from data, or 0 at and past the end of the document.
	_FORCE_INLINE_ uint8_t _at(uint64_t p_offset) const { return p_offset < length ? data[p_offset] : 0; }
	_FORCE_INLINE_ uint64_t _pos() const { return uint64_t(cursor - data); }
	String _decode(uint64_t p_from, uint64_t p_to) const;
	// Moves the cursor to p_to, counting the newlines it passes.
	void _advance_to(uint64_t p_to);

	bool _set_text(uint64_t p_from, uint64_t p_to);
	void _parse_closing_xml_element();
	void _parse_opening_xml_element();
	void _parse_comment();
	void _parse_cdata();
	void _ignore_definition();
	bool _parse_current_node();
	void _free_copy();

protected:
	static void _bind_methods();

public:
	Error read();
	NodeType get_node_type() const { return node_type; }
	String get_node_name() const;
	String get_node_data() const;
	uint64_t get_node_offset() const { return node_offset; }
	int get_attribute_count() const { return int(attributes.size()); }
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const { return node_empty; }
	int get_current_line() const { return int(current_line); }

	void skip_section();
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Reads the caller's bytes in place; they must stay alive and unchanged while they are parsed.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);

	XMLParser() {}
	~XMLParser();
};

VARIANT_ENUM_CAST(XMLParser::NodeType);
