#include "core/debugger/debugger_marshalls.h"

#include "core/io/marshalls.h"

Array DebuggerMarshalls::ScriptStackDump::serialize() {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : frames) {
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

Array DebuggerMarshalls::ScriptStackVariable::serialize(int p_max_size) {
	Array arr;
	arr.push_back(name);
	arr.push_back(scope);
	arr.push_back(value.get_type());

	Variant var = value;
	if (value.get_type() == Variant::OBJECT && value.get_validated_object() == nullptr) {
		var = Variant();
	}

	int len = 0;
	const Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}
	arr.push_back(len > p_max_size ? Variant() : var);
	return arr;
}

Array DebuggerMarshalls::OutputError::serialize() {
	Array arr;
	arr.push_back(hours);
	arr.push_back(minutes);
	arr.push_back(seconds);
	arr.push_back(milliseconds);
	arr.push_back(file);
	arr.push_back(function);
	arr.push_back(line);
	arr.push_back(error_text);
	arr.push_back(details);
	arr.push_back(is_warning);
	arr.push_back(call_stack.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : call_stack) {
		arr.push_back(frame.file);
		arr.push_back(frame.func);
		arr.push_back(frame.line);
	}
	return arr;
}
