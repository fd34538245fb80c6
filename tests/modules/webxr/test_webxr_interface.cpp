#include "modules/webxr/register_types.h"
#include "modules/webxr/webxr_interface.h"

#include "core/object/method_bind.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_webxr_interface {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

// The shapes of the current and the older input-source tracker query, for their signature hashes.
class TrackerQueries : public Object {
public:
	Ref<XRControllerTracker> current(int p_id) const { return Ref<XRControllerTracker>(); }
	Ref<XRPositionalTracker> older(int p_id) const { return Ref<XRPositionalTracker>(); }
};

class WebXRInterfaceTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_abstract_class<XRInterface>();
		ClassDB::register_class<XRPositionalTracker>();
		ClassDB::register_class<XRControllerTracker>();
	}
};

// One test, as the class is registered once for the process.
TEST_F(WebXRInterfaceTest, TheSceneLevelRegistersTheWholeInterfaceForGood) {
	for (ModuleInitializationLevel level : { MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SERVERS, MODULE_INITIALIZATION_LEVEL_EDITOR }) {
		initialize_webxr_module(level);
		EXPECT_FALSE(ClassDB::class_exists("WebXRInterface")) << level;
	}
	initialize_webxr_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	ASSERT_TRUE(ClassDB::class_exists("WebXRInterface"));
	EXPECT_EQ(ClassDB::get_parent_class("WebXRInterface"), "XRInterface");
	EXPECT_FALSE(ClassDB::can_instantiate("WebXRInterface"));
	{
		ReportCapture reports;
		EXPECT_EQ(ClassDB::instantiate("WebXRInterface"), nullptr);
	}
	for (ModuleInitializationLevel level : { MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SERVERS, MODULE_INITIALIZATION_LEVEL_SCENE, MODULE_INITIALIZATION_LEVEL_EDITOR }) {
		uninitialize_webxr_module(level);
		EXPECT_TRUE(ClassDB::class_exists("WebXRInterface")) << level;
	}

	List<MethodInfo> methods;
	ClassDB::get_method_list("WebXRInterface", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &method : methods) {
		names.push_back(text(method.name));
	}
	EXPECT_EQ(names, (std::vector<std::string> {
	                         "is_session_supported", "set_session_mode", "get_session_mode", "set_required_features", "get_required_features",
	                         "set_optional_features", "get_optional_features", "get_reference_space_type", "get_enabled_features",
	                         "set_requested_reference_space_types", "get_requested_reference_space_types", "is_input_source_active",
	                         "get_input_source_tracker", "get_input_source_target_ray_mode", "get_visibility_state", "get_display_refresh_rate",
	                         "set_display_refresh_rate", "get_available_display_refresh_rates" }));

	struct MethodCase {
		const char *name;
		Variant::Type result;
		bool is_const;
		std::vector<Variant::Type> arguments;
	};
	const MethodCase method_cases[] = {
		{ "is_session_supported", Variant::NIL, false, { Variant::STRING } },
		{ "get_session_mode", Variant::STRING, true, {} },
		{ "set_requested_reference_space_types", Variant::NIL, false, { Variant::STRING } },
		{ "is_input_source_active", Variant::BOOL, true, { Variant::INT } },
		{ "get_input_source_target_ray_mode", Variant::INT, true, { Variant::INT } },
		{ "get_display_refresh_rate", Variant::FLOAT, true, {} },
		{ "set_display_refresh_rate", Variant::NIL, false, { Variant::FLOAT } },
		{ "get_available_display_refresh_rates", Variant::ARRAY, true, {} },
	};
	for (const MethodCase &c : method_cases) {
		SCOPED_TRACE(c.name);
		MethodBind *bind = ClassDB::get_method("WebXRInterface", c.name);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_return_info().type, c.result);
		EXPECT_EQ(bind->is_const(), c.is_const);
		ASSERT_EQ(bind->get_argument_count(), int(c.arguments.size()));
		for (int i = 0; i < bind->get_argument_count(); i++) {
			EXPECT_EQ(bind->get_argument_info(i).type, c.arguments[i]);
		}
	}
	MethodBind *ray_mode = ClassDB::get_method("WebXRInterface", "get_input_source_target_ray_mode");
	EXPECT_EQ(text(ray_mode->get_return_info().class_name), "WebXRInterface.TargetRayMode");

	// The current query answers a controller tracker; callers of the older form still find theirs.
	MethodBind *current_shape = create_method_binder(&TrackerQueries::current);
	MethodBind *older_shape = create_method_binder(&TrackerQueries::older);
	const uint32_t current_hash = current_shape->get_hash();
	const uint32_t older_hash = older_shape->get_hash();
	memdelete(current_shape);
	memdelete(older_shape);
	ASSERT_NE(current_hash, older_hash);
	bool deprecated = false;
	MethodBind *current = ClassDB::get_method_with_compatibility("WebXRInterface", "get_input_source_tracker", current_hash, nullptr, &deprecated);
	ASSERT_NE(current, nullptr);
	EXPECT_FALSE(deprecated);
	EXPECT_EQ(text(current->get_return_info().hint_string), "XRControllerTracker");
	MethodBind *older = ClassDB::get_method_with_compatibility("WebXRInterface", "get_input_source_tracker", older_hash, nullptr, &deprecated);
	ASSERT_NE(older, nullptr);
	EXPECT_TRUE(deprecated);
	EXPECT_NE(older, current);
	EXPECT_EQ(text(older->get_return_info().hint_string), "XRPositionalTracker");
	EXPECT_TRUE(older->is_const());

	List<PropertyInfo> properties;
	ClassDB::get_property_list("WebXRInterface", &properties, true);
	std::vector<std::string> property_lines;
	for (const PropertyInfo &property : properties) {
		property_lines.push_back(text(property.name) + " " + text(ClassDB::get_property_setter("WebXRInterface", property.name)) + " " + std::to_string(property.usage));
	}
	EXPECT_EQ(property_lines, (std::vector<std::string> {
	                                  "session_mode set_session_mode 6",
	                                  "required_features set_required_features 6",
	                                  "optional_features set_optional_features 6",
	                                  "requested_reference_space_types set_requested_reference_space_types 6",
	                                  "reference_space_type  6",
	                                  "enabled_features  6",
	                                  "visibility_state  6",
	                          }));

	List<MethodInfo> signals;
	ClassDB::get_signal_list("WebXRInterface", &signals, true);
	std::vector<std::string> signal_lines;
	for (const MethodInfo &signal : signals) {
		std::string line = text(signal.name);
		for (const PropertyInfo &argument : signal.arguments) {
			line += " " + text(Variant::get_type_name(argument.type)) + ":" + text(argument.name);
		}
		signal_lines.push_back(line);
	}
	EXPECT_EQ(signal_lines, (std::vector<std::string> {
	                                "session_supported String:session_mode bool:supported",
	                                "session_started",
	                                "session_ended",
	                                "session_failed String:message",
	                                "selectstart int:input_source_id",
	                                "select int:input_source_id",
	                                "selectend int:input_source_id",
	                                "squeezestart int:input_source_id",
	                                "squeeze int:input_source_id",
	                                "squeezeend int:input_source_id",
	                                "visibility_state_changed",
	                                "reference_space_reset",
	                                "display_refresh_rate_changed",
	                        }));

	List<StringName> constants;
	ClassDB::get_enum_constants("WebXRInterface", "TargetRayMode", &constants, true);
	std::vector<std::string> constant_lines;
	for (const StringName &constant : constants) {
		constant_lines.push_back(text(constant) + "=" + std::to_string(ClassDB::get_integer_constant("WebXRInterface", constant)));
	}
	EXPECT_EQ(constant_lines, (std::vector<std::string> { "TARGET_RAY_MODE_UNKNOWN=0", "TARGET_RAY_MODE_GAZE=1", "TARGET_RAY_MODE_TRACKED_POINTER=2", "TARGET_RAY_MODE_SCREEN=3" }));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("WebXRInterface", "TargetRayMode"));
}

} // namespace test_webxr_interface
