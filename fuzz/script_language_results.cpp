// Reads one value of the text notation from fuzz bytes and hands it to every decoder of the answers a
// script language extension gives (templates, validation, completion, lookup, stack variables and
// frames, public constants, global class data), then, when the value is an array, uses its first two
// elements as the property list and the values of a placeholder update through the extension interface.
// Checks: no crash; no decoder makes more records than it was given elements, fills a list it was not
// given or grows the dictionary it reads.

#include "core/extension/ovextension.h"
#include "core/object/script_language_extension.h"

#include "fuzz/variant_parser_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	variant_parser_fuzz_setup();
	OVExtension::initialize_ovextensions();
	return 0;
}

static void fuzz_check(bool p_condition) {
	if (!p_condition) {
		abort();
	}
}

static int fuzz_element_count(const Dictionary &p_answer, const char *p_key) {
	return p_answer.has(p_key) ? Array(p_answer[p_key]).size() : 0;
}

static void fuzz_decoders(const Variant &p_value) {
	const Dictionary answer = p_value;
	const TypedArray<Dictionary> records = p_value;
	const int answer_size = answer.size();

	fuzz_check(ScriptLanguageExtension::decode_templates(records).size() <= records.size());
	fuzz_check(ScriptLanguageExtension::decode_stack_info(records).size() <= records.size());

	List<String> functions;
	List<ScriptLanguage::ScriptError> errors;
	List<ScriptLanguage::Warning> warnings;
	HashSet<int> safe_lines;
	const bool valid = ScriptLanguageExtension::decode_validation(answer, &functions, &errors, nullptr, &safe_lines);
	fuzz_check(answer.has("valid") || (!valid && functions.is_empty() && errors.is_empty() && safe_lines.is_empty()));
	fuzz_check(errors.size() <= fuzz_element_count(answer, "errors"));
	ScriptLanguageExtension::decode_validation(answer, nullptr, nullptr, &warnings, nullptr);
	fuzz_check(warnings.size() <= fuzz_element_count(answer, "warnings"));

	List<ScriptLanguage::CodeCompletionOption> options;
	bool force = false;
	String call_hint;
	ScriptLanguageExtension::decode_completion(answer, &options, force, call_hint);
	fuzz_check(options.size() <= fuzz_element_count(answer, "options"));

	ScriptLanguage::LookupResult lookup;
	lookup.type = -7;
	if (ScriptLanguageExtension::decode_lookup(answer, lookup) == ERR_UNAVAILABLE && !answer.has("type")) {
		fuzz_check(lookup.type == -7);
	}

	List<String> names;
	List<Variant> values;
	ScriptLanguageExtension::decode_stack_variables(answer, "locals", &names, nullptr);
	ScriptLanguageExtension::decode_stack_variables(answer, "members", nullptr, &values);
	fuzz_check(values.size() <= fuzz_element_count(answer, "values"));

	List<Pair<String, Variant>> constants;
	ScriptLanguageExtension::decode_public_constants(answer, &constants);
	fuzz_check(constants.size() <= answer_size && answer.size() == answer_size);

	String base = "kept";
	const String name = ScriptLanguageExtension::decode_global_class(answer, &base, nullptr, nullptr, nullptr);
	fuzz_check(answer.has("name") || (name.is_empty() && base == "kept"));
}

static void fuzz_placeholder_update(const Variant &p_value) {
	if (p_value.get_type() != Variant::ARRAY) {
		return;
	}
	const Array parts = p_value;
	if (parts.size() < 2) {
		return;
	}
	typedef void (*PlaceholderUpdate)(OVExtensionScriptInstancePtr p_placeholder, OVExtensionConstTypePtr p_properties, OVExtensionConstTypePtr p_values);
	static const PlaceholderUpdate update = (PlaceholderUpdate)ovextension_get_proc_address("placeholder_script_instance_update");
	const Array properties = parts[0];
	const Dictionary values = parts[1];
	Object owner;
	PlaceHolderScriptInstance *placeholder = memnew(PlaceHolderScriptInstance(nullptr, Ref<Script>(), &owner));
	update(placeholder, &properties, &values);
	// A second update with the same lists finds nothing to change and must not fail either.
	update(placeholder, &properties, &values);
	List<PropertyInfo> listed;
	placeholder->get_property_list(&listed);
	fuzz_check(listed.size() <= properties.size());
	memdelete(placeholder);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > 4096) {
		return 0;
	}
	VariantParser::StreamString stream;
	stream.text.parse_utf8((const char *)p_data, int64_t(p_size));
	Variant value;
	String message;
	int line = 0;
	if (VariantParser::parse(&stream, value, message, line) != OK) {
		return 0;
	}
	fuzz_decoders(value);
	if (value.get_type() == Variant::ARRAY) {
		for (const Variant &element : Array(value)) {
			fuzz_decoders(element);
		}
	}
	fuzz_placeholder_update(value);
	return 0;
}
