#include "servers/xr/xr_positional_tracker.h"

#include "core/object/callable_method_pointer.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_xr_positional_tracker {

std::string text(const String &p_string) {
	return p_string.utf8().get_data();
}

// Every signal of a tracker, as "signal argument...".
class TrackerSignals : public Object {
public:
	std::vector<std::string> seen;
	Vector<Ref<XRPose>> poses;

	void on_pose(const char *p_signal, Object *p_pose) {
		Ref<XRPose> pose = Object::cast_to<XRPose>(p_pose);
		poses.push_back(pose);
		seen.push_back(std::string(p_signal) + " " + (pose.is_valid() ? text(pose->get_name()) : "null"));
	}
	void pose_changed(Object *p_pose) { on_pose("pose_changed", p_pose); }
	void pose_lost_tracking(Object *p_pose) { on_pose("pose_lost_tracking", p_pose); }
	void button_pressed(const StringName &p_name) { seen.push_back("button_pressed " + text(p_name)); }
	void button_released(const StringName &p_name) { seen.push_back("button_released " + text(p_name)); }
	void input_float_changed(const StringName &p_name, double p_value) { seen.push_back("input_float_changed " + text(p_name) + " " + text(String::num(p_value))); }
	void input_vector2_changed(const StringName &p_name, const Vector2 &p_vector) { seen.push_back("input_vector2_changed " + text(p_name) + " " + text(String(p_vector))); }
	void profile_changed(const String &p_role) { seen.push_back("profile_changed " + text(p_role)); }

	void watch(XRPositionalTracker *p_tracker) {
		p_tracker->connect("pose_changed", callable_mp(this, &TrackerSignals::pose_changed));
		p_tracker->connect("pose_lost_tracking", callable_mp(this, &TrackerSignals::pose_lost_tracking));
		p_tracker->connect("button_pressed", callable_mp(this, &TrackerSignals::button_pressed));
		p_tracker->connect("button_released", callable_mp(this, &TrackerSignals::button_released));
		p_tracker->connect("input_float_changed", callable_mp(this, &TrackerSignals::input_float_changed));
		p_tracker->connect("input_vector2_changed", callable_mp(this, &TrackerSignals::input_vector2_changed));
		p_tracker->connect("profile_changed", callable_mp(this, &TrackerSignals::profile_changed));
	}
};

class XRPositionalTrackerTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<XRPose>();
		ClassDB::register_class<XRPositionalTracker>();
		ClassDB::register_class<XRControllerTracker>();
		ClassDB::register_abstract_class<XRTracker>();
	}
};

TEST_F(XRPositionalTrackerTest, NewTrackersAndTheirKinds) {
	struct Case {
		const char *class_name;
		int type;
	};
	const Case cases[] = {
		{ "XRPositionalTracker", XRServer::TRACKER_UNKNOWN },
		{ "XRControllerTracker", XRServer::TRACKER_CONTROLLER },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		Object *made = ClassDB::instantiate(c.class_name);
		Ref<XRPositionalTracker> tracker = Object::cast_to<XRPositionalTracker>(made);
		ASSERT_TRUE(tracker.is_valid());
		EXPECT_EQ(int(tracker->get_tracker_type()), c.type);
		EXPECT_EQ(tracker->get("type"), Variant(c.type));
		EXPECT_EQ(text(tracker->get_tracker_name()), "Unknown");
		EXPECT_EQ(tracker->get_tracker_desc(), "");
		EXPECT_EQ(tracker->get_tracker_profile(), "");
		EXPECT_EQ(tracker->get_tracker_hand(), XRPositionalTracker::TRACKER_HAND_UNKNOWN);
		EXPECT_FALSE(tracker->has_pose("aim"));
		EXPECT_TRUE(tracker->get_pose("aim").is_null());
		// Neither kind checks the type it is given.
		tracker->set("type", 1000);
		EXPECT_EQ(int(tracker->get_tracker_type()), 1000);
		tracker->set("name", "left_hand");
		EXPECT_EQ(tracker->get_tracker_name(), StringName("left_hand"));
	}
	// The base is abstract.
	ReportCapture reports;
	EXPECT_EQ(ClassDB::instantiate("XRTracker"), nullptr);
	EXPECT_FALSE(ClassDB::can_instantiate("XRTracker"));
	EXPECT_EQ(ClassDB::get_parent_class("XRControllerTracker"), "XRPositionalTracker");
	EXPECT_EQ(ClassDB::get_parent_class("XRPositionalTracker"), "XRTracker");
}

TEST_F(XRPositionalTrackerTest, ProfileAndHand) {
	Ref<XRControllerTracker> tracker;
	tracker.instantiate();
	TrackerSignals signals;
	signals.watch(tracker.ptr());
	tracker->set_tracker_profile("/interaction_profiles/touch");
	tracker->set_tracker_profile("/interaction_profiles/touch");
	tracker->set_tracker_profile("");
	EXPECT_EQ(signals.seen, (std::vector<std::string> { "profile_changed /interaction_profiles/touch", "profile_changed " }));

	struct Case {
		Variant hand; // Written through the property, as a script does.
		int kept;
		bool reported;
	};
	const Case cases[] = {
		{ 2, 2, false },
		{ 1, 1, false },
		{ 3, 1, true },
		{ -1, 1, true },
		{ 0, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(String(c.hand)));
		ReportCapture reports;
		tracker->set("hand", c.hand);
		EXPECT_EQ(int(tracker->get_tracker_hand()), c.kept);
		EXPECT_EQ(reports.count(), c.reported ? 1u : 0u);
	}
	// The hand changes without a signal.
	EXPECT_EQ(signals.seen.size(), 2u);
}

TEST_F(XRPositionalTrackerTest, PosesAreKeptByNameAndUpdatedInPlace) {
	Ref<XRPositionalTracker> tracker;
	tracker.instantiate();
	TrackerSignals signals;
	signals.watch(tracker.ptr());

	const Transform3D first(Basis(), Vector3(1, 2, 3));
	const Transform3D second(Basis(), Vector3(4, 5, 6));
	tracker->invalidate_pose("aim");
	EXPECT_FALSE(tracker->has_pose("aim"));
	tracker->set_pose("aim", first, Vector3(1, 0, 0), Vector3(0, 1, 0), XRPose::XR_TRACKING_CONFIDENCE_LOW);
	Ref<XRPose> kept = tracker->get_pose("aim");
	ASSERT_TRUE(kept.is_valid());
	EXPECT_EQ(kept->get_name(), StringName("aim"));
	EXPECT_TRUE(kept->get_has_tracking_data());
	EXPECT_EQ(kept->get_transform(), first);
	EXPECT_EQ(kept->get_linear_velocity(), Vector3(1, 0, 0));
	EXPECT_EQ(kept->get_angular_velocity(), Vector3(0, 1, 0));
	EXPECT_EQ(kept->get_tracking_confidence(), XRPose::XR_TRACKING_CONFIDENCE_LOW);

	tracker->set_pose("aim", second, Vector3(), Vector3(), XRPose::XR_TRACKING_CONFIDENCE_HIGH);
	// The pose taken before shows the later values: it is the same object.
	EXPECT_EQ(kept->get_transform(), second);
	tracker->invalidate_pose("aim");
	tracker->invalidate_pose("aim");
	EXPECT_TRUE(tracker->has_pose("aim"));
	EXPECT_FALSE(kept->get_has_tracking_data());
	EXPECT_EQ(kept->get_transform(), second);
	tracker->set_pose("grip", first, Vector3(), Vector3(), XRPose::XR_TRACKING_CONFIDENCE_NONE);
	tracker->set_pose("aim", first, Vector3(), Vector3(), XRPose::XR_TRACKING_CONFIDENCE_NONE);
	EXPECT_TRUE(kept->get_has_tracking_data());

	EXPECT_EQ(signals.seen, (std::vector<std::string> { "pose_changed aim", "pose_changed aim", "pose_lost_tracking aim", "pose_lost_tracking aim", "pose_changed grip", "pose_changed aim" }));
	for (int i : { 0, 1, 2, 3, 5 }) {
		EXPECT_EQ(signals.poses[i], kept) << i;
	}
	EXPECT_NE(signals.poses[4], kept);
}

TEST_F(XRPositionalTrackerTest, InputsSignalOnlyWhenTheirValueChanges) {
	Ref<XRControllerTracker> tracker;
	tracker.instantiate();
	TrackerSignals signals;
	signals.watch(tracker.ptr());
	ReportCapture reports;
	struct Step {
		const char *name;
		Variant value;
		const char *signal; // Empty when none is expected.
	};
	const Step steps[] = {
		{ "trigger", 0.0, "input_float_changed trigger 0.0" },
		{ "trigger", 0.0, "" },
		{ "trigger", 0.5, "input_float_changed trigger 0.5" },
		{ "a_button", false, "button_released a_button" },
		{ "a_button", true, "button_pressed a_button" },
		{ "a_button", true, "" },
		// Another type is always a change.
		{ "trigger", true, "button_pressed trigger" },
		{ "stick", Vector2(0.25, -1), "input_vector2_changed stick (0.25, -1.0)" },
		{ "stick", Vector2(0.25, -1), "" },
		{ "count", 3, "" },
		{ "count", Variant(), "" },
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		signals.seen.clear();
		tracker->set_input(step.name, step.value);
		EXPECT_EQ(signals.seen, step.signal[0] ? std::vector<std::string> { step.signal } : std::vector<std::string> {});
		EXPECT_EQ(tracker->get_input(step.name), step.value);
	}
	EXPECT_EQ(tracker->get_input("never_set"), Variant());
	// A controller's inputs never warn.
	EXPECT_EQ(reports.count(), 0u);
}

TEST_F(XRPositionalTrackerTest, InputsOfOtherTrackersWarnOncePerProcess) {
	Ref<XRPositionalTracker> first;
	first.instantiate();
	Ref<XRPositionalTracker> second;
	second.instantiate();
	ReportCapture reports;
	first->set_input("trigger", 0.75);
	EXPECT_EQ(first->get_input("trigger"), Variant(0.75));
	second->set_input("trigger", 0.25);
	EXPECT_EQ(second->get_input("trigger"), Variant(0.25));
	ASSERT_EQ(reports.count(), 2u);
	EXPECT_EQ(reports.reports[0].function, "set_input");
	EXPECT_EQ(reports.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(reports.reports[0].error, "This method has been deprecated and will be removed in the future.");
	EXPECT_EQ(reports.reports[0].message, "The \"set_input()\" method is deprecated, use \"XRControllerTracker\" instead.");
	EXPECT_EQ(reports.reports[1].function, "get_input");
	EXPECT_EQ(reports.reports[1].message, "The \"get_input()\" method is deprecated, use \"XRControllerTracker\" instead.");
}

} // namespace test_xr_positional_tracker
