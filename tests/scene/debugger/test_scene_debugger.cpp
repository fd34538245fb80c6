#include "scene/debugger/scene_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace {

// An attached debugger that drops what it is sent.
class SilentDebugger : public EngineDebugger {
public:
	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {}

	static void install() {
		singleton = memnew(SilentDebugger);
		script_debugger = memnew(ScriptDebugger);
	}
};

TEST(SceneDebugger, ExistsOnlyWhileADebuggerIsActiveAndRegistersNothing) {
	TestOS os;
	SceneDebugger::initialize();
	EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);

	SilentDebugger::install();
	ASSERT_TRUE(EngineDebugger::is_active());
	SceneDebugger::initialize();
	SceneDebugger *made = SceneDebugger::get_singleton();
	ASSERT_NE(made, nullptr);
	EXPECT_FALSE(EngineDebugger::has_capture("scene"));
	EXPECT_FALSE(EngineDebugger::has_profiler("scene"));
	// A second start-up keeps the one debugger instead of leaking it.
	SceneDebugger::initialize();
	EXPECT_EQ(SceneDebugger::get_singleton(), made);

	SceneDebugger::deinitialize();
	EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);
	SceneDebugger::deinitialize();
	EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);
	EngineDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::is_active());
}

} // namespace
