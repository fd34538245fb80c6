#pragma once

// The inert 3D physics engine: every operation answers at once with an empty result, so scenes that
// use physics keep running, without collisions or motion. It is the engine named "Dummy" and the one
// start-up falls back to when no other can be made. Its one space state and one body state exist
// between init and finish and answer for every space and every body.

#include "servers/physics_server_3d.h"

class PhysicsDirectSpaceState3DDummy : public PhysicsDirectSpaceState3D {
	OVCLASS(PhysicsDirectSpaceState3DDummy, PhysicsDirectSpaceState3D);

public:
	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override { return false; }
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override { return 0; }
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override { return 0; }
	bool cast_motion(const ShapeParameters &p_parameters, real_t &r_closest_safe, real_t &r_closest_unsafe, ShapeRestInfo *r_info = nullptr) override { return false; }
	bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) override { return false; }
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override { return false; }
	Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const override { return Vector3(); }
};

class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	OVCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

	PhysicsDirectSpaceState3D *space_state = nullptr; // The server's; not owned.

public:
	Vector3 get_total_gravity() const override { return Vector3(); }
	real_t get_total_angular_damp() const override { return 0; }
	real_t get_total_linear_damp() const override { return 0; }

	Vector3 get_center_of_mass() const override { return Vector3(); }
	Vector3 get_center_of_mass_local() const override { return Vector3(); }
	Basis get_principal_inertia_axes() const override { return Basis(); }
	real_t get_inverse_mass() const override { return 0; }
	Vector3 get_inverse_inertia() const override { return Vector3(); }
	Basis get_inverse_inertia_tensor() const override { return Basis(); }

	void set_linear_velocity(const Vector3 &p_velocity) override {}
	Vector3 get_linear_velocity() const override { return Vector3(); }
	void set_angular_velocity(const Vector3 &p_velocity) override {}
	Vector3 get_angular_velocity() const override { return Vector3(); }
	void set_transform(const Transform3D &p_transform) override {}
	Transform3D get_transform() const override { return Transform3D(); }
	Vector3 get_velocity_at_local_position(const Vector3 &p_position) const override { return Vector3(); }

	void apply_central_impulse(const Vector3 &p_impulse) override {}
	void apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position = Vector3()) override {}
	void apply_torque_impulse(const Vector3 &p_impulse) override {}
	void apply_central_force(const Vector3 &p_force) override {}
	void apply_force(const Vector3 &p_force, const Vector3 &p_position = Vector3()) override {}
	void apply_torque(const Vector3 &p_torque) override {}
	void add_constant_central_force(const Vector3 &p_force) override {}
	void add_constant_force(const Vector3 &p_force, const Vector3 &p_position = Vector3()) override {}
	void add_constant_torque(const Vector3 &p_torque) override {}
	void set_constant_force(const Vector3 &p_force) override {}
	Vector3 get_constant_force() const override { return Vector3(); }
	void set_constant_torque(const Vector3 &p_torque) override {}
	Vector3 get_constant_torque() const override { return Vector3(); }

	void set_sleep_state(bool p_sleep) override {}
	bool is_sleeping() const override { return false; }

	int get_contact_count() const override { return 0; }
	Vector3 get_contact_local_position(int p_contact_idx) const override { return Vector3(); }
	Vector3 get_contact_local_normal(int p_contact_idx) const override { return Vector3(); }
	Vector3 get_contact_impulse(int p_contact_idx) const override { return Vector3(); }
	int get_contact_local_shape(int p_contact_idx) const override { return 0; }
	Vector3 get_contact_local_velocity_at_position(int p_contact_idx) const override { return Vector3(); }
	RID get_contact_collider(int p_contact_idx) const override { return RID(); }
	Vector3 get_contact_collider_position(int p_contact_idx) const override { return Vector3(); }
	ObjectID get_contact_collider_id(int p_contact_idx) const override { return ObjectID(); }
	Object *get_contact_collider_object(int p_contact_idx) const override { return nullptr; }
	int get_contact_collider_shape(int p_contact_idx) const override { return 0; }
	Vector3 get_contact_collider_velocity_at_position(int p_contact_idx) const override { return Vector3(); }

	real_t get_step() const override { return 0; }
	void integrate_forces() override {}
	PhysicsDirectSpaceState3D *get_space_state() override { return space_state; }

	explicit PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state) :
			space_state(p_space_state) {}
};

class PhysicsServer3DDummy : public PhysicsServer3D {
	OVCLASS(PhysicsServer3DDummy, PhysicsServer3D);

	PhysicsDirectBodyState3DDummy *direct_body_state = nullptr;
	PhysicsDirectSpaceState3DDummy *direct_space_state = nullptr;

public:
	RID world_boundary_shape_create() override { return RID(); }
	RID separation_ray_shape_create() override { return RID(); }
	RID sphere_shape_create() override { return RID(); }
	RID box_shape_create() override { return RID(); }
	RID capsule_shape_create() override { return RID(); }
	RID cylinder_shape_create() override { return RID(); }
	RID convex_polygon_shape_create() override { return RID(); }
	RID concave_polygon_shape_create() override { return RID(); }
	RID heightmap_shape_create() override { return RID(); }
	RID custom_shape_create() override { return RID(); }
	void shape_set_data(RID p_shape, const Variant &p_data) override {}
	void shape_set_custom_solver_bias(RID p_shape, real_t p_bias) override {}
	ShapeType shape_get_type(RID p_shape) const override { return SHAPE_SPHERE; }
	Variant shape_get_data(RID p_shape) const override { return Variant(); }
	void shape_set_margin(RID p_shape, real_t p_margin) override {}
	real_t shape_get_margin(RID p_shape) const override { return 0; }
	real_t shape_get_custom_solver_bias(RID p_shape) const override { return 0; }

	RID space_create() override { return RID(); }
	void space_set_active(RID p_space, bool p_active) override {}
	bool space_is_active(RID p_space) const override { return false; }
	void space_set_param(RID p_space, SpaceParameter p_param, real_t p_value) override {}
	real_t space_get_param(RID p_space, SpaceParameter p_param) const override { return 0; }
	PhysicsDirectSpaceState3D *space_get_direct_state(RID p_space) override { return direct_space_state; }
	void space_set_debug_contacts(RID p_space, int p_max_contacts) override {}
	Vector<Vector3> space_get_contacts(RID p_space) const override { return Vector<Vector3>(); }
	int space_get_contact_count(RID p_space) const override { return 0; }

	RID area_create() override { return RID(); }
	void area_set_space(RID p_area, RID p_space) override {}
	RID area_get_space(RID p_area) const override { return RID(); }
	void area_add_shape(RID p_area, RID p_shape, const Transform3D &p_transform = Transform3D(), bool p_disabled = false) override {}
	void area_set_shape_transform(RID p_area, int p_shape_idx, const Transform3D &p_transform) override {}
	Transform3D area_get_shape_transform(RID p_area, int p_shape_idx) const override { return Transform3D(); }
	void area_clear_shapes(RID p_area) override {}
	void area_set_param(RID p_area, AreaParameter p_param, const Variant &p_value) override {}
	Variant area_get_param(RID p_area, AreaParameter p_param) const override { return Variant(); }
	void area_set_transform(RID p_area, const Transform3D &p_transform) override {}
	Transform3D area_get_transform(RID p_area) const override { return Transform3D(); }
	void area_set_collision_layer(RID p_area, uint32_t p_layer) override {}
	uint32_t area_get_collision_layer(RID p_area) const override { return 0; }
	void area_set_collision_mask(RID p_area, uint32_t p_mask) override {}
	uint32_t area_get_collision_mask(RID p_area) const override { return 0; }

	RID body_create() override { return RID(); }
	void body_set_space(RID p_body, RID p_space) override {}
	RID body_get_space(RID p_body) const override { return RID(); }
	void body_set_mode(RID p_body, BodyMode p_mode) override {}
	BodyMode body_get_mode(RID p_body) const override { return BODY_MODE_STATIC; }
	void body_add_shape(RID p_body, RID p_shape, const Transform3D &p_transform = Transform3D(), bool p_disabled = false) override {}
	void body_set_shape_transform(RID p_body, int p_shape_idx, const Transform3D &p_transform) override {}
	Transform3D body_get_shape_transform(RID p_body, int p_shape_idx) const override { return Transform3D(); }
	int body_get_shape_count(RID p_body) const override { return 0; }
	void body_set_state(RID p_body, BodyState p_state, const Variant &p_value) override {}
	Variant body_get_state(RID p_body, BodyState p_state) const override { return Variant(); }
	void body_apply_central_impulse(RID p_body, const Vector3 &p_impulse) override {}
	void body_set_constant_force(RID p_body, const Vector3 &p_force) override {}
	Vector3 body_get_constant_force(RID p_body) const override { return Vector3(); }
	void body_set_constant_torque(RID p_body, const Vector3 &p_torque) override {}
	Vector3 body_get_constant_torque(RID p_body) const override { return Vector3(); }
	void body_reset_mass_properties(RID p_body) override {}
	void body_add_collision_exception(RID p_body, RID p_body_b) override {}
	void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) override {}
	PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) override { return direct_body_state; }
	bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result = nullptr) override { return false; }

	RID soft_body_create() override { return RID(); }
	void soft_body_set_space(RID p_body, RID p_space) override {}
	Variant soft_body_get_state(RID p_body, BodyState p_state) const override { return Variant(); }
	AABB soft_body_get_bounds(RID p_body) const override { return AABB(); }
	void soft_body_move_point(RID p_body, int p_point_index, const Vector3 &p_global_position) override {}
	Vector3 soft_body_get_point_global_position(RID p_body, int p_point_index) const override { return Vector3(); }
	void soft_body_remove_all_pinned_points(RID p_body) override {}
	void soft_body_pin_point(RID p_body, int p_point_index, bool p_pin) override {}
	void soft_body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) override {}

	RID joint_create() override { return RID(); }
	void joint_clear(RID p_joint) override {}
	JointType joint_get_type(RID p_joint) const override { return JOINT_TYPE_PIN; }
	void joint_disable_collisions_between_bodies(RID p_joint, bool p_disable) override {}
	Vector3 pin_joint_get_local_a(RID p_joint) const override { return Vector3(); }
	Vector3 pin_joint_get_local_b(RID p_joint) const override { return Vector3(); }

	void free(RID p_rid) override {}
	void set_active(bool p_active) override {}
	void init() override {
		direct_space_state = memnew(PhysicsDirectSpaceState3DDummy);
		direct_body_state = memnew(PhysicsDirectBodyState3DDummy(direct_space_state));
	}
	void step(real_t p_step) override {}
	void sync() override {}
	void flush_queries() override {}
	void end_sync() override {}
	void finish() override {
		if (direct_body_state) {
			memdelete(direct_body_state);
			direct_body_state = nullptr;
		}
		if (direct_space_state) {
			memdelete(direct_space_state);
			direct_space_state = nullptr;
		}
	}
	bool is_flushing_queries() const override { return false; }
	int get_process_info(ProcessInfo p_info) override { return 0; }

	// The creation function the "Dummy" entry of the manager calls.
	static Object *create_func() { return memnew(PhysicsServer3DDummy); }

	~PhysicsServer3DDummy() override { finish(); }
};
