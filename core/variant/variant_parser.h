#pragma once

// The text notation of values: the reader (VariantParser) and the writer (VariantWriter).
//
// Reading is layered. A Stream hands out characters from a file or a String, fetching up to 2048 at a
// time, or one at a time for readers that must not read past what they consumed (the text scene
// loader interleaves its own reads with the tokenizer's). get_token turns characters into tokens;
// parse_value and parse turn tokens into values; parse_tag and parse_tag_assign_eof read the
// line-oriented items of config, project and scene files. Every reader keeps its state in the stream,
// the caller's line counter and the caller's error text, and reports nothing itself: it returns an
// Error and leaves the message in the error text.
//
// Text may create objects (Object(...)) and load resources by path (Resource("res://...")). Both
// happen only when the caller passes p_allow_objects: the scene and resource loaders do, str_to_var and
// config texts do not. Resource references resolved through the caller's ResourceParser callbacks are
// the caller's own business and need no permission.
//
// Writing goes through write_to_string, or write with a callback that receives the text piece by piece.

#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class VariantParser {
public:
	// The deepest nesting of containers, objects and typed containers the reader follows; text nested
	// deeper is refused with an error instead of exhausting the stack. The writer never nests deeper
	// than 101 levels.
	static constexpr int MAX_NESTING_DEPTH = 1024;

	struct Stream {
		static constexpr uint32_t READ_BUFFER_SIZE = 2048;

	private:
		char32_t read_buffer[READ_BUFFER_SIZE];
		uint32_t buffer_pos = 0;
		uint32_t buffer_filled = 0;
		bool at_end = false;

		char32_t _refill();

	protected:
		bool read_ahead = true;

		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		virtual bool _is_eof() const = 0;

	public:
		// One character pushed back by the tokenizer or a caller; 0 means none.
		char32_t saved_char = 0;

		// The next character, or 0 at the end of the source. It does not look at saved_char.
		_FORCE_INLINE_ char32_t get_char() {
			if (likely(buffer_pos < buffer_filled)) {
				return read_buffer[buffer_pos++];
			}
			return _refill();
		}

		// True when the characters handed out are the bytes of UTF-8 text, false when they are code
		// points.
		virtual bool is_utf8() const = 0;
		bool is_eof() const;

		virtual ~Stream() {}
	};

	struct StreamFile : public Stream {
	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		Ref<FileAccess> file;

		virtual bool is_utf8() const override { return true; }

		StreamFile(bool p_read_ahead = true) { read_ahead = p_read_ahead; }
	};

	struct StreamString : public Stream {
	private:
		int pos = 0;

	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		String text;

		virtual bool is_utf8() const override { return false; }

		StreamString(bool p_read_ahead = true) { read_ahead = p_read_ahead; }
	};

	// Resolves a resource reference. Called with the stream right after the opening parenthesis; reads
	// its own arguments and the closing parenthesis with get_token.
	typedef Error (*ResourceParseFunc)(void *p_user_data, Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);

	struct ResourceParser {
		void *user_data = nullptr;
		ResourceParseFunc resource_func = nullptr;
		ResourceParseFunc ext_resource_func = nullptr;
		ResourceParseFunc sub_resource_func = nullptr;
		// Refuses Object() of classes that are not reference-counted: in a resource file nothing would
		// own such an object, so it could never be freed.
		bool reference_counted_objects_only = false;
	};

	// Loads the resource of a Resource("path") reference that no callback resolves, when objects are
	// allowed. The resource loader installs it when it starts; until then such references fail with
	// "Can't load resource at path: ".
	typedef Ref<Resource> (*ResourceLoadFunc)(const String &p_path);
	static ResourceLoadFunc resource_load_func;

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_STRING_NAME,
		TK_NUMBER,
		TK_COLOR,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_EQUAL,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		// Set only by identifier, string, string name, number and colour tokens; every other token
		// leaves what the previous one put here.
		Variant value;
	};

	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	static const char *tk_name[TK_MAX];

	static Error get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str);

	static Error parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = false);
	static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = false);

	static Error parse_tag(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false, bool p_allow_objects = false);
	static Error parse_tag_assign_eof(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false, bool p_allow_objects = false);

	// The readers behind parse_value, each starting after its opening token. p_depth counts the
	// containers already open around the one being read.
	static Error _parse_array(Array &array, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects = false, int p_depth = 0);
	static Error _parse_dictionary(Dictionary &object, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects = false, int p_depth = 0);
	static Error _parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str);
	static Error _parse_tag(Token &token, Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false, bool p_allow_objects = false);
};

class VariantWriter {
public:
	// Receives each piece of text in output order; its result is ignored.
	typedef Error (*StoreTextFunc)(void *p_user_data, const String &p_text);
	// The text to write in place of a resource, or the empty text when the caller has none.
	typedef String (*ResourceTextFunc)(void *p_user_data, const Ref<Resource> &p_resource);

	// The deepest nesting the writer follows; containers and objects below it are written as
	// placeholders ([], {} and null) with a report.
	static constexpr int MAX_RECURSION_DEPTH = 100;

	static Error write(const Variant &p_variant, StoreTextFunc p_store, void *p_store_ud, ResourceTextFunc p_resource_text, void *p_resource_ud, int p_recursion_count = 0, bool p_compat = true);
	static Error write_to_string(const Variant &p_variant, String &r_string, ResourceTextFunc p_resource_text = nullptr, void *p_resource_ud = nullptr, bool p_compat = true);
};
