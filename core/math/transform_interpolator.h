#pragma once

// Blends the previous and current transform of an object by the fraction between two physics ticks, so
// that objects moved at the physics rate draw smoothly at the frame rate. It runs for every interpolated
// object every frame, so the 3D form first classifies the two bases and picks the cheapest safe method,
// with looser tolerances than the general quaternion code. Stateless: every function is static.

#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

class TransformInterpolator {
public:
	enum Method {
		METHOD_LINEAR,       // element-wise blend of the bases
		METHOD_SLERP,        // quaternion slerp of pure rotations
		METHOD_SCALED_SLERP, // slerp of the normalized bases, with the axis lengths blended apart
	};

	static void interpolate_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction);

	static void interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction);
	// For callers that cached the method of a pair of bases.
	static void interpolate_transform_3d_via_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method);

	static Method find_method(const Basis &p_a, const Basis &p_b);
	// Any method other than the two slerps is taken as the linear blend.
	static void interpolate_basis_via_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method);
	static void interpolate_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);
	static void interpolate_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, real_t p_fraction);

	// A cheap fingerprint that the scene culler compares before comparing whole transforms; not a hash.
	static real_t checksum_transform_3d(const Transform3D &p_transform);

private:
	static Method _test_basis(Basis p_basis, bool p_force_scaled, Quaternion &r_quat);
	static bool _basis_is_orthogonal(const Basis &p_basis, real_t p_epsilon);
	static Quaternion _basis_to_quat_unchecked(const Basis &p_basis);
	static Quaternion _quat_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction);
	static Basis _basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction);
	static Vector3 _basis_orthonormalize(Basis &r_basis);
	static real_t _vec3_normalize(Vector3 &r_vec);
	static real_t _vec3_sum(const Vector3 &p_vec) { return p_vec.x + p_vec.y + p_vec.z; }
};
