// The rectangle and box products of `*`: bounds grown point by point from the first corner, in a
// fixed order, so that results agree to the last bit whatever the platform. A rectangle or box of
// negative size is not corrected first: its corners come from position and size as they are, and the
// bounds that hold them have a non-negative size.

#include "core/variant/variant_op_transform.h"

Rect2 VariantTransformForward::compute(const Transform2D &p_xform, const Rect2 &p_rect) {
	const Vector2 x = p_xform.columns[0] * p_rect.size.x;
	const Vector2 y = p_xform.columns[1] * p_rect.size.y;
	const Vector2 position = p_xform.xform(p_rect.position);

	Rect2 bounds(position, Vector2());
	bounds.expand_to(position + x);
	bounds.expand_to(position + y);
	bounds.expand_to(position + x + y);
	return bounds;
}

Rect2 VariantTransformInverse::compute(const Rect2 &p_rect, const Transform2D &p_xform) {
	const Vector2 &p = p_rect.position;
	const Vector2 &s = p_rect.size;
	const Vector2 corners[4] = {
		p,
		Vector2(p.x, p.y + s.y),
		p + s,
		Vector2(p.x + s.x, p.y),
	};

	Rect2 bounds(p_xform.xform_inv(corners[0]), Vector2());
	for (int i = 1; i < 4; i++) {
		bounds.expand_to(p_xform.xform_inv(corners[i]));
	}
	return bounds;
}

::AABB VariantTransformInverse::compute(const ::AABB &p_aabb, const Transform3D &p_xform) {
	const Vector3 lo = p_aabb.position;
	const Vector3 hi = p_aabb.position + p_aabb.size;
	// From the far corner to the near one, z changing fastest.
	const Vector3 corners[8] = {
		Vector3(hi.x, hi.y, hi.z),
		Vector3(hi.x, hi.y, lo.z),
		Vector3(hi.x, lo.y, hi.z),
		Vector3(hi.x, lo.y, lo.z),
		Vector3(lo.x, hi.y, hi.z),
		Vector3(lo.x, hi.y, lo.z),
		Vector3(lo.x, lo.y, hi.z),
		Vector3(lo.x, lo.y, lo.z),
	};

	::AABB bounds(p_xform.xform_inv(corners[0]), Vector3());
	for (int i = 1; i < 8; i++) {
		bounds.expand_to(p_xform.xform_inv(corners[i]));
	}
	return bounds;
}
