#include "core/io/xml_parser.h"

#include "core/object/class_db.h"

namespace {

_FORCE_INLINE_ bool xml_is_white_space(uint8_t p_c) {
	return p_c == ' ' || p_c == '\t' || p_c == '\n' || p_c == '\r';
}

} // namespace

String XMLParser::_decode(uint64_t p_from, uint64_t p_to) const {
	if (p_to <= p_from) {
		return String();
	}
	return String::utf8((const char *)data + p_from, int64_t(p_to - p_from));
}

void XMLParser::_advance_to(uint64_t p_to) {
	for (uint64_t p = _pos(); p < p_to; p++) {
		if (data[p] == '\n') {
			current_line++;
		}
	}
	cursor = data + p_to;
}

// A run of one or two bytes of white space alone makes no node, as between two tags on their own lines.
bool XMLParser::_set_text(uint64_t p_from, uint64_t p_to) {
	if (p_to - p_from < 3) {
		bool only_white_space = true;
		for (uint64_t p = p_from; p < p_to; p++) {
			only_white_space = only_white_space && xml_is_white_space(data[p]);
		}
		if (only_white_space) {
			return false;
		}
	}
	node_type = NODE_TEXT;
	node_name = _decode(p_from, p_to).xml_unescape();
	return true;
}

void XMLParser::_parse_closing_xml_element() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	attributes.clear();

	const uint64_t begin = _pos() + 1;
	uint64_t end = begin;
	while (_at(end) != '>' && _at(end) != 0) {
		end++;
	}
	// The name is neither trimmed nor unescaped: "</a >" names "a ".
	node_name = _decode(begin, end);
	_advance_to(end);
	if (_at(end) == '>') {
		cursor++;
	}
}

void XMLParser::_parse_opening_xml_element() {
	node_type = NODE_ELEMENT;
	node_empty = false;
	attributes.clear();

	// A "/" does not end the name; it is dropped from its end once the tag is read.
	const uint64_t name_begin = _pos();
	uint64_t p = name_begin;
	while (_at(p) != 0 && !xml_is_white_space(_at(p)) && _at(p) != '>') {
		p++;
	}
	uint64_t name_end = p;
	cursor = data + p;

	while (true) {
		uint8_t c = _at(_pos());
		if (xml_is_white_space(c)) {
			_advance_to(_pos() + 1);
			continue;
		}
		if (c == 0 || c == '>') {
			break;
		}
		if (c == '/') {
			node_empty = true;
			cursor++;
			break;
		}

		// The attribute's name runs to white space or "=", even across ">" and "/".
		const uint64_t attribute_begin = _pos();
		p = attribute_begin;
		while (_at(p) != 0 && _at(p) != '\t' && _at(p) != '\r' && _at(p) != ' ' && _at(p) != '=' && _at(p) != '\n') {
			p++;
		}
		if (_at(p) == 0) {
			_advance_to(p);
			break;
		}
		const uint64_t attribute_end = p;
		_advance_to(p + 1);

		// Everything up to the first quote is passed over, ">" included.
		p = _pos();
		while (_at(p) != 0 && _at(p) != '"' && _at(p) != '\'') {
			p++;
		}
		_advance_to(p);
		if (_at(p) == 0) {
			break;
		}
		const uint8_t quote = _at(p);
		const uint64_t value_begin = p + 1;
		p = value_begin;
		while (_at(p) != 0 && _at(p) != quote) {
			p++;
		}
		const bool cut_off = _at(p) == 0;
		_advance_to(p);
		attributes.push_back({ _decode(attribute_begin, attribute_end), _decode(value_begin, p).xml_unescape() });
		if (cut_off) {
			break;
		}
		cursor++;
	}

	if (name_end > name_begin && data[name_end - 1] == '/') {
		node_empty = true;
		name_end--;
	}
	node_name = _decode(name_begin, name_end);
	if (_at(_pos()) != 0) {
		cursor++;
	}
}

void XMLParser::_parse_comment() {
	node_type = NODE_COMMENT;
	const uint64_t bang = _pos();

	if (_at(bang + 1) == '-' && _at(bang + 2) == '-') {
		const uint64_t begin = bang + 3;
		uint64_t p = begin;
		// The end marker counts only where all three of its bytes lie inside the data.
		while (_at(p) != 0) {
			if (_at(p) == '-' && _at(p + 1) == '-' && _at(p + 2) == '>') {
				node_name = _decode(begin, p);
				_advance_to(p + 3);
				return;
			}
			p++;
		}
		// No end: the comment runs to the end of the data.
		node_name = _decode(begin, p);
		_advance_to(p);
		return;
	}

	// Other declarations nest their own brackets, as a document type with inner declarations does.
	const uint64_t begin = bang + 1;
	uint64_t p = begin;
	int depth = 1;
	while (_at(p) != 0) {
		if (_at(p) == '<') {
			depth++;
		} else if (_at(p) == '>') {
			depth--;
			if (depth == 0) {
				break;
			}
		}
		p++;
	}
	node_name = _decode(begin, p);
	_advance_to(p);
	if (_at(p) == '>') {
		cursor++;
	}
}

void XMLParser::_parse_cdata() {
	node_type = NODE_CDATA;
	// Only the "[" was compared; the rest of "![CDATA[" is passed over as it stands.
	const uint64_t bang = _pos();
	for (uint64_t p = bang; p < bang + 8; p++) {
		if (_at(p) == 0) {
			node_name = String();
			_advance_to(p);
			return;
		}
	}
	const uint64_t begin = bang + 8;
	uint64_t p = begin;
	while (_at(p) != 0 && !(_at(p) == ']' && _at(p + 1) == ']' && _at(p + 2) == '>')) {
		p++;
	}
	node_name = _decode(begin, p);
	_advance_to(_at(p) != 0 ? p + 3 : p);
}

void XMLParser::_ignore_definition() {
	node_type = NODE_UNKNOWN;
	const uint64_t begin = _pos();
	uint64_t p = begin;
	while (_at(p) != '>' && _at(p) != 0) {
		p++;
	}
	node_name = _decode(begin, p);
	_advance_to(p);
	if (_at(p) == '>') {
		cursor++;
	}
}

bool XMLParser::_parse_current_node() {
	node_offset = _pos();
	const uint64_t text_begin = _pos();
	uint64_t p = text_begin;
	while (_at(p) != '<' && _at(p) != 0) {
		p++;
	}
	_advance_to(p);
	if (p > text_begin && _set_text(text_begin, p)) {
		return true;
	}
	if (_at(p) == 0) {
		return false;
	}

	cursor++; // Past the "<".
	switch (_at(_pos())) {
		case '/':
			_parse_closing_xml_element();
			break;
		case '?':
			_ignore_definition();
			break;
		case '!':
			if (_at(_pos() + 1) == '[') {
				_parse_cdata();
			} else {
				_parse_comment();
			}
			break;
		default:
			_parse_opening_xml_element();
			break;
	}
	return true;
}

Error XMLParser::read() {
	// The last byte of the document never begins a node.
	if (cursor == nullptr || int64_t(_pos()) >= int64_t(length) - 1 || _at(_pos()) == 0) {
		return ERR_FILE_EOF;
	}
	return _parse_current_node() ? OK : ERR_FILE_EOF;
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (const Attribute &attribute : attributes) {
		if (attribute.name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, "", vformat("Attribute not found: '%s'.", p_name));
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (const Attribute &attribute : attributes) {
		if (attribute.name == p_name) {
			return attribute.value;
		}
	}
	return "";
}

void XMLParser::skip_section() {
	if (node_empty) {
		return;
	}
	// Names are not compared: the first end tag that balances the starts closes the section.
	int tagcount = 1;
	while (tagcount && read() == OK) {
		if (node_type == NODE_ELEMENT && !node_empty) {
			tagcount++;
		} else if (node_type == NODE_ELEMENT_END) {
			tagcount--;
		}
	}
}

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	cursor = data + p_pos;
	return read();
}

void XMLParser::_free_copy() {
	if (data_copy) {
		memfree(data_copy);
		data_copy = nullptr;
	}
}

Error XMLParser::open(const String &p_path) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
	// Named as the member it becomes, which keeps the previous document until the file was read.
	const uint64_t length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);

	uint8_t *copy = (uint8_t *)memalloc(size_t(length) + 1);
	ERR_FAIL_NULL_V(copy, ERR_OUT_OF_MEMORY);
	// A file that gives fewer bytes than it claimed ends where its bytes end.
	const int64_t read_bytes = file->get_buffer(copy, length);
	if (read_bytes < 1) {
		memfree(copy);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Cannot read file '%s'.", p_path));
	}
	copy[read_bytes] = 0;
	_free_copy();
	data_copy = copy;
	this->length = uint64_t(read_bytes);
	data = data_copy;
	cursor = data_copy;
	current_line = 0;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);
	uint8_t *copy = (uint8_t *)memalloc(size_t(p_buffer.size()) + 1);
	ERR_FAIL_NULL_V(copy, ERR_OUT_OF_MEMORY);
	memcpy(copy, p_buffer.ptr(), size_t(p_buffer.size()));
	copy[p_buffer.size()] = 0;
	_free_copy();
	data_copy = copy;
	length = uint64_t(p_buffer.size());
	data = data_copy;
	cursor = data_copy;
	current_line = 0;
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);
	_free_copy();
	length = p_size;
	data = p_buffer;
	cursor = p_buffer;
	current_line = 0;
	return OK;
}

XMLParser::~XMLParser() {
	_free_copy();
}

void XMLParser::_bind_methods() {
	ClassDB::bind_method(D_METHOD("read"), &XMLParser::read);
	ClassDB::bind_method(D_METHOD("get_node_type"), &XMLParser::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name"), &XMLParser::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_data"), &XMLParser::get_node_data);
	ClassDB::bind_method(D_METHOD("get_node_offset"), &XMLParser::get_node_offset);
	ClassDB::bind_method(D_METHOD("get_attribute_count"), &XMLParser::get_attribute_count);
	ClassDB::bind_method(D_METHOD("get_attribute_name", "idx"), &XMLParser::get_attribute_name);
	ClassDB::bind_method(D_METHOD("get_attribute_value", "idx"), &XMLParser::get_attribute_value);
	ClassDB::bind_method(D_METHOD("has_attribute", "name"), &XMLParser::has_attribute);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value", "name"), &XMLParser::get_named_attribute_value);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value_safe", "name"), &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method(D_METHOD("is_empty"), &XMLParser::is_empty);
	ClassDB::bind_method(D_METHOD("get_current_line"), &XMLParser::get_current_line);
	ClassDB::bind_method(D_METHOD("skip_section"), &XMLParser::skip_section);
	ClassDB::bind_method(D_METHOD("seek", "position"), &XMLParser::seek);
	ClassDB::bind_method(D_METHOD("open", "file"), &XMLParser::open);
	ClassDB::bind_method(D_METHOD("open_buffer", "buffer"), &XMLParser::open_buffer);

	BIND_ENUM_CONSTANT(NODE_NONE);
	BIND_ENUM_CONSTANT(NODE_ELEMENT);
	BIND_ENUM_CONSTANT(NODE_ELEMENT_END);
	BIND_ENUM_CONSTANT(NODE_TEXT);
	BIND_ENUM_CONSTANT(NODE_COMMENT);
	BIND_ENUM_CONSTANT(NODE_CDATA);
	BIND_ENUM_CONSTANT(NODE_UNKNOWN);
}
