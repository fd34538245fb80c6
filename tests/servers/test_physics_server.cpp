#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"

#include "tests/report_capture.h"
#include "tests/test_os.h"

#include <gtest/gtest.h>

namespace test_physics_server {

// An object that is no physics server; the test owns it, as the manager takes no ownership of what a
// creator answers that it cannot use.
Object *plain_object = nullptr;

Object *make_plain_object() {
	return plain_object;
}

Object *make_dummy_3d() {
	return memnew(PhysicsServer3DDummy);
}

class PhysicsServerManagerTest : public testing::Test {
protected:
	TestOS os;
	ProjectSettings settings;
	PhysicsServer3DManager manager;

	void SetUp() override {
		plain_object = memnew(Object);
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer3DManager::setting_property_name, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	}
	void TearDown() override { memdelete(plain_object); }

	String choices() const {
		List<PropertyInfo> list;
		settings.get_property_list(&list);
		for (const PropertyInfo &info : list) {
			if (info.name == PhysicsServer3DManager::setting_property_name) {
				return info.hint_string;
			}
		}
		return String();
	}
};

TEST_F(PhysicsServerManagerTest, RegistrationListsEnginesNewestFirstAndRefusesDuplicates) {
	ReportCapture reports;
	manager.register_server("A", callable_mp_static(&make_dummy_3d));
	manager.register_server("B", callable_mp_static(&make_plain_object));
	manager.register_server("A", callable_mp_static(&make_plain_object));
	EXPECT_EQ(manager.get_servers_count(), 2);
	EXPECT_EQ(manager.get_server_name(0), "A");
	EXPECT_EQ(manager.find_server_id("B"), 1);
	EXPECT_EQ(manager.find_server_id("DEFAULT"), -1);
	EXPECT_EQ(choices(), "DEFAULT,B,A");
	ASSERT_EQ(reports.count(), 1u);
	EXPECT_EQ(reports.reports[0].error, "Condition \"find_server_id(p_name) != -1\" is true.");

	// Indices outside the list are reported and answered empty.
	for (int id : { -1, 2 }) {
		reports.clear();
		EXPECT_EQ(manager.get_server_name(id), String());
		EXPECT_EQ(reports.count(), 1u) << id;
	}
}

TEST_F(PhysicsServerManagerTest, TheDefaultGoesToTheFirstHighestPriority) {
	manager.register_server("A", callable_mp_static(&make_dummy_3d));
	manager.register_server("B", callable_mp_static(&make_plain_object));
	// Priority -1 elects nothing on a fresh manager.
	manager.set_default_server("A", -1);
	EXPECT_EQ(manager.new_default_server(), nullptr);

	struct Step {
		const char *name;
		int priority;
		bool default_makes_server; // Only A's callable answers a physics server.
	};
	const Step steps[] = {
		{ "A", 0, true },
		{ "B", 0, true }, // A tie keeps A.
		{ "B", 1, false },
		{ "A", 1, false },
	};
	for (const Step &step : steps) {
		manager.set_default_server(step.name, step.priority);
		PhysicsServer3D *made = manager.new_default_server();
		EXPECT_EQ(made != nullptr, step.default_makes_server) << step.name << step.priority;
		if (made) {
			memdelete(made);
		}
	}

	ReportCapture reports;
	manager.set_default_server("C", 5);
	EXPECT_EQ(reports.count(), 1u);
	// A callable answering a plain object, and a name nobody registered, make nothing without a word.
	reports.clear();
	EXPECT_EQ(manager.new_server("B"), nullptr);
	EXPECT_EQ(manager.new_server("DEFAULT"), nullptr);
	EXPECT_EQ(reports.count(), 0u);
	PhysicsServer3D *a = manager.new_server("A");
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->get_class(), "PhysicsServer3DDummy");
	memdelete(a);
}

// The dummy servers of both dimensions answer the same way; each case checks one dimension.
template <typename TServer>
void check_state_life_cycle() {
	TServer server;
	EXPECT_EQ(server.space_get_direct_state(RID()), nullptr);
	EXPECT_EQ(server.body_get_direct_state(RID()), nullptr);
	server.init();
	auto *space_state = server.space_get_direct_state(RID());
	ASSERT_NE(space_state, nullptr);
	EXPECT_EQ(server.space_get_direct_state(RID::from_uint64(77)), space_state);
	auto *body_state = server.body_get_direct_state(RID::from_uint64(5));
	ASSERT_NE(body_state, nullptr);
	EXPECT_EQ(body_state->get_space_state(), space_state);
	server.finish();
	EXPECT_EQ(server.space_get_direct_state(RID()), nullptr);
	EXPECT_EQ(server.body_get_direct_state(RID()), nullptr);
}

TEST(PhysicsServerDummy, StatesLiveBetweenInitAndFinishAndServeEveryObject) {
	TestOS os;
	check_state_life_cycle<PhysicsServer3DDummy>();
	check_state_life_cycle<PhysicsServer2DDummy>();
}

TEST(PhysicsServerDummy, NothingMovesAndNothingCollides) {
	TestOS os;
	ReportCapture reports;
	PhysicsServer3DDummy server_3d;
	server_3d.init();
	PhysicsDirectBodyState3D *body_3d = server_3d.body_get_direct_state(RID());
	body_3d->set_transform(Transform3D(Basis(), Vector3(1, 2, 3)));
	body_3d->set_linear_velocity(Vector3(4, 5, 6));
	body_3d->apply_central_impulse(Vector3(1, 0, 0));
	EXPECT_EQ(body_3d->get_transform(), Transform3D());
	EXPECT_EQ(body_3d->get_linear_velocity(), Vector3());
	EXPECT_EQ(body_3d->get_principal_inertia_axes(), Basis());
	PhysicsServer3D::MotionParameters motion_3d;
	motion_3d.motion = Vector3(0, -10, 0);
	PhysicsServer3D::MotionResult result_3d;
	EXPECT_FALSE(server_3d.body_test_motion(RID(), motion_3d, &result_3d));
	PhysicsDirectSpaceState3D::RayParameters ray_3d;
	ray_3d.to = Vector3(0, 0, -100);
	PhysicsDirectSpaceState3D::RayResult ray_result_3d;
	EXPECT_FALSE(server_3d.space_get_direct_state(RID())->intersect_ray(ray_3d, ray_result_3d));
	EXPECT_EQ(server_3d.shape_get_type(server_3d.box_shape_create()), PhysicsServer3D::SHAPE_SPHERE);
	// Shapes the server cannot make come back empty, silently.
	for (int type : { (int)PhysicsServer3D::SHAPE_SOFT_BODY, 11, -1, (int)PhysicsServer3D::SHAPE_BOX }) {
		EXPECT_FALSE(server_3d.shape_create((PhysicsServer3D::ShapeType)type).is_valid()) << type;
	}

	PhysicsServer2DDummy server_2d;
	server_2d.init();
	PhysicsDirectBodyState2D *body_2d = server_2d.body_get_direct_state(RID());
	body_2d->set_transform(Transform2D(1.0, Vector2(3, 4)));
	body_2d->set_angular_velocity(2.0);
	EXPECT_EQ(body_2d->get_transform(), Transform2D());
	EXPECT_EQ(body_2d->get_angular_velocity(), 0.0);
	PhysicsServer2D::MotionParameters motion_2d;
	motion_2d.motion = Vector2(0, 10);
	EXPECT_FALSE(server_2d.body_test_motion(RID(), motion_2d));
	PhysicsDirectSpaceState2D::ShapeResult hits[4];
	EXPECT_EQ(server_2d.space_get_direct_state(RID())->intersect_point(PhysicsDirectSpaceState2D::PointParameters(), hits, 4), 0);
	EXPECT_EQ(server_2d.shape_get_type(server_2d.rectangle_shape_create()), PhysicsServer2D::SHAPE_CIRCLE);
	Vector2 contacts[4];
	int contact_count = 7;
	EXPECT_FALSE(server_2d.shape_collide(RID(), Transform2D(), Vector2(), RID(), Transform2D(), Vector2(), contacts, 4, contact_count));
	EXPECT_EQ(contact_count, 7); // Output arguments stay untouched.
	EXPECT_EQ(reports.count(), 0u);
}

TEST(PhysicsServerDummy, TheLastServerMadeIsTheSingletonUntilAnyIsDestroyed) {
	TestOS os;
	PhysicsServer3DDummy *first = memnew(PhysicsServer3DDummy);
	PhysicsServer3DDummy *second = memnew(PhysicsServer3DDummy);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), second);
	memdelete(first);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
	memdelete(second);
	PhysicsServer2DDummy *flat = memnew(PhysicsServer2DDummy);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), flat);
	memdelete(flat);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}

} // namespace test_physics_server
