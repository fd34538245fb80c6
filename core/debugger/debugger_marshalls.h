#pragma once

// The records the remote debugger sends as message data. Each turns itself into a flat array of plain
// values; the element orders are the wire protocol and do not change.

#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

struct DebuggerMarshalls {
	struct ScriptStackDump {
		// Innermost first.
		List<ScriptLanguage::StackInfo> frames;

		// [3 * frames, then file, line, function per frame].
		Array serialize();
	};

	struct ScriptStackVariable {
		String name;
		Variant value;
		int scope = -1; // 0 local, 1 member, 2 global, 3 evaluation result.

		// [name, scope, type, value]; the value becomes nil when it encodes to more than p_max_size
		// bytes or is a freed object, and the type still tells what it was.
		Array serialize(int p_max_size = 1 << 20);
	};

	struct OutputError {
		int hours = -1;
		int minutes = -1;
		int seconds = -1;
		int milliseconds = -1;
		String file;
		String function;
		int line = -1;
		String error_text;
		String details;
		bool is_warning = false;
		Vector<ScriptLanguage::StackInfo> call_stack;

		// [time x4, file, function, line, error, details, warning, 3 * frames, then file, function,
		// line per frame].
		Array serialize();
	};
};
