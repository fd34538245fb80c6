#pragma once

// Transforms, bases, quaternions and projections applied to values by `*`. With the transform on the
// left a value is transformed forward; with it on the right the value is taken the inverse way,
// computed from the transposed basis (a true inverse only for orthonormal bases), except that planes
// go through the true affine inverse. Quaternions are used as they are, never normalised. Nothing
// here reports: a singular basis gives infinities or NaN.

#include "core/variant/variant_op.h"

struct VariantTransformForward {
	_FORCE_INLINE_ static Vector2 compute(const Transform2D &p_xform, const Vector2 &p_point) { return p_xform.xform(p_point); }
	static Rect2 compute(const Transform2D &p_xform, const Rect2 &p_rect);
	static Vector<Vector2> compute(const Transform2D &p_xform, const Vector<Vector2> &p_points) { return p_xform.xform(p_points); }
	_FORCE_INLINE_ static Vector3 compute(const Transform3D &p_xform, const Vector3 &p_point) { return p_xform.xform(p_point); }
	static Plane compute(const Transform3D &p_xform, const Plane &p_plane) { return p_xform.xform(p_plane); }
	// Per axis on intervals: the eight corners are never formed.
	static ::AABB compute(const Transform3D &p_xform, const ::AABB &p_aabb) { return p_xform.xform(p_aabb); }
	static Vector<Vector3> compute(const Transform3D &p_xform, const Vector<Vector3> &p_points) { return p_xform.xform(p_points); }
	_FORCE_INLINE_ static Vector3 compute(const Basis &p_basis, const Vector3 &p_vector) { return p_basis.xform(p_vector); }
	_FORCE_INLINE_ static Vector3 compute(const Quaternion &p_rotation, const Vector3 &p_vector) { return p_rotation.xform(p_vector); }
	_FORCE_INLINE_ static Vector4 compute(const Projection &p_projection, const Vector4 &p_vector) { return p_projection.xform(p_vector); }
};

struct VariantTransformInverse {
	_FORCE_INLINE_ static Vector2 compute(const Vector2 &p_point, const Transform2D &p_xform) { return p_xform.xform_inv(p_point); }
	static Rect2 compute(const Rect2 &p_rect, const Transform2D &p_xform);
	static Vector<Vector2> compute(const Vector<Vector2> &p_points, const Transform2D &p_xform) { return p_xform.xform_inv(p_points); }
	_FORCE_INLINE_ static Vector3 compute(const Vector3 &p_point, const Transform3D &p_xform) { return p_xform.xform_inv(p_point); }
	static Plane compute(const Plane &p_plane, const Transform3D &p_xform) { return p_xform.xform_inv(p_plane); }
	static ::AABB compute(const ::AABB &p_aabb, const Transform3D &p_xform);
	static Vector<Vector3> compute(const Vector<Vector3> &p_points, const Transform3D &p_xform) { return p_xform.xform_inv(p_points); }
	_FORCE_INLINE_ static Vector3 compute(const Vector3 &p_vector, const Basis &p_basis) { return p_basis.xform_inv(p_vector); }
	// The rotation by the conjugate, which undoes the quaternion only when it has unit length.
	_FORCE_INLINE_ static Vector3 compute(const Vector3 &p_vector, const Quaternion &p_rotation) { return p_rotation.xform_inv(p_vector); }
	_FORCE_INLINE_ static Vector4 compute(const Vector4 &p_vector, const Projection &p_projection) { return p_projection.xform_inv(p_vector); }
};

template <typename R, typename A, typename B>
using OperatorEvaluatorXForm = OperatorEvaluatorCompute<VariantTransformForward, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorXFormInv = OperatorEvaluatorCompute<VariantTransformInverse, R, A, B>;
