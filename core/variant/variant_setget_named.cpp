// The named members of the math and colour types: one accessor class per member, each with its six
// functions (checked, validated and pointer; set and get), and the catalogue that registers them in
// their fixed order. Members come in two kinds. A number member (float or int) takes either number
// and converts it; a value member (a vector, a Basis) takes exactly its own type. Each class is made
// from an access policy that says where the member lives in the base, or how it is computed from it.

#include "core/variant/variant_setget.h"

namespace {

// A float or int member. The policy A gives the base type `Base`, the member's native form `Value`
// (float or int32_t) and `read`/`write` of the base.
template <typename A>
struct VariantSetGetNumber {
	typedef typename A::Base T;
	typedef VariantNumberElement<typename A::Value> Number;
	typedef typename Number::Wide Wide;
	static constexpr Variant::Type TYPE = Number::TYPE;

	static void set(Variant *p_base, const Variant *p_value, bool &r_valid) {
		typename A::Value value = typename A::Value();
		r_valid = Number::from_value(p_value, value);
		if (r_valid) {
			A::write(*VariantGetInternalPtr<T>::get_ptr(p_base), value);
		}
	}
	static void validated_set(Variant *p_base, const Variant *p_value) {
		A::write(*VariantGetInternalPtr<T>::get_ptr(p_base), Number::from_validated(p_value));
	}
	static void ptr_set(void *p_base, const void *p_value) {
		A::write(*static_cast<T *>(p_base), Number::from_native(p_value));
	}
	static void get(const Variant *p_base, Variant *r_ret) {
		variant_setget_store(r_ret, Wide(A::read(*VariantGetInternalPtr<T>::get_ptr(p_base))));
	}
	static void validated_get(const Variant *p_base, Variant *r_ret) {
		*VariantGetInternalPtr<Wide>::get_ptr(r_ret) = Wide(A::read(*VariantGetInternalPtr<T>::get_ptr(p_base)));
	}
	static void ptr_get(const void *p_base, void *r_ret) {
		*static_cast<Wide *>(r_ret) = Wide(A::read(*static_cast<const T *>(p_base)));
	}
};

// A member of a compound type, written only from a value of exactly that type.
template <typename A>
struct VariantSetGetValue {
	typedef typename A::Base T;
	typedef typename A::Value M;
	static constexpr Variant::Type TYPE = VariantGetInternalPtr<M>::type;

	static void set(Variant *p_base, const Variant *p_value, bool &r_valid) {
		r_valid = p_value->get_type() == TYPE;
		if (r_valid) {
			A::write(*VariantGetInternalPtr<T>::get_ptr(p_base), *VariantGetInternalPtr<M>::get_ptr(p_value));
		}
	}
	static void validated_set(Variant *p_base, const Variant *p_value) {
		A::write(*VariantGetInternalPtr<T>::get_ptr(p_base), *VariantGetInternalPtr<M>::get_ptr(p_value));
	}
	static void ptr_set(void *p_base, const void *p_value) {
		A::write(*static_cast<T *>(p_base), *static_cast<const M *>(p_value));
	}
	// A result of another type becomes the member's type first; a pooled one takes new storage.
	static void get(const Variant *p_base, Variant *r_ret) {
		variant_setget_store<M>(r_ret, A::read(*VariantGetInternalPtr<T>::get_ptr(p_base)));
	}
	static void validated_get(const Variant *p_base, Variant *r_ret) {
		*VariantGetInternalPtr<M>::get_ptr(r_ret) = A::read(*VariantGetInternalPtr<T>::get_ptr(p_base));
	}
	static void ptr_get(const void *p_base, void *r_ret) {
		*static_cast<M *>(r_ret) = A::read(*static_cast<const T *>(p_base));
	}
};

// An 8-bit colour channel reads as the channel times 255 rounded half away from zero and clamped to
// 0..255. The clamp happens before the conversion to an integer, so huge and NaN channels are
// defined (NaN reads as 0).
_FORCE_INLINE_ int32_t _variant_setget_channel_to_8bit(float p_channel) {
	const float scaled = Math::round(p_channel * 255.0f);
	if (scaled > 255.0f) {
		return 255;
	}
	return CLAMP(Math::float_to_int32(scaled), 0, 255);
}

_FORCE_INLINE_ float _variant_setget_channel_from_8bit(int32_t p_value) {
	return float(CLAMP(p_value, 0, 255)) / 255.0f;
}

// One accessor class per member, named after its type and member. m_read is an expression and
// m_write a statement over `base` (and `value` of the member's native form).
#define VARIANT_SETGET_MEMBER(m_kind, m_base, m_member, m_value, m_read, m_write)           \
	struct VariantSetGet_##m_base##_##m_member##_Access {                                  \
		typedef m_base Base;                                                               \
		typedef m_value Value;                                                             \
		static _FORCE_INLINE_ decltype(auto) read(const Base &base) { return (m_read); }    \
		static _FORCE_INLINE_ void write(Base &base, const Value &value) { m_write; }       \
	};                                                                                     \
	struct VariantSetGet_##m_base##_##m_member : m_kind<VariantSetGet_##m_base##_##m_member##_Access> {};

#define VARIANT_SETGET_FIELD(m_kind, m_base, m_member, m_value, m_field) \
	VARIANT_SETGET_MEMBER(m_kind, m_base, m_member, m_value, base.m_field, base.m_field = value)

#define VARIANT_SETGET_FLOAT(m_base, m_member, m_field) VARIANT_SETGET_FIELD(VariantSetGetNumber, m_base, m_member, float, m_field)
#define VARIANT_SETGET_INT(m_base, m_member, m_field) VARIANT_SETGET_FIELD(VariantSetGetNumber, m_base, m_member, int32_t, m_field)
#define VARIANT_SETGET_STORED(m_base, m_member, m_value, m_field) VARIANT_SETGET_FIELD(VariantSetGetValue, m_base, m_member, m_value, m_field)

VARIANT_SETGET_FLOAT(Vector2, x, x)
VARIANT_SETGET_FLOAT(Vector2, y, y)
VARIANT_SETGET_INT(Vector2i, x, x)
VARIANT_SETGET_INT(Vector2i, y, y)
VARIANT_SETGET_FLOAT(Vector3, x, x)
VARIANT_SETGET_FLOAT(Vector3, y, y)
VARIANT_SETGET_FLOAT(Vector3, z, z)
VARIANT_SETGET_INT(Vector3i, x, x)
VARIANT_SETGET_INT(Vector3i, y, y)
VARIANT_SETGET_INT(Vector3i, z, z)
VARIANT_SETGET_FLOAT(Vector4, x, x)
VARIANT_SETGET_FLOAT(Vector4, y, y)
VARIANT_SETGET_FLOAT(Vector4, z, z)
VARIANT_SETGET_FLOAT(Vector4, w, w)
VARIANT_SETGET_INT(Vector4i, x, x)
VARIANT_SETGET_INT(Vector4i, y, y)
VARIANT_SETGET_INT(Vector4i, z, z)
VARIANT_SETGET_INT(Vector4i, w, w)

// The end of a rectangle or box is computed; writing it moves the far corner and keeps the position.
VARIANT_SETGET_STORED(Rect2, position, Vector2, position)
VARIANT_SETGET_STORED(Rect2, size, Vector2, size)
VARIANT_SETGET_MEMBER(VariantSetGetValue, Rect2, end, Vector2, base.get_end(), base.set_end(value))
VARIANT_SETGET_STORED(Rect2i, position, Vector2i, position)
VARIANT_SETGET_STORED(Rect2i, size, Vector2i, size)
VARIANT_SETGET_MEMBER(VariantSetGetValue, Rect2i, end, Vector2i, base.get_end(), base.set_end(value))
VARIANT_SETGET_STORED(AABB, position, Vector3, position)
VARIANT_SETGET_STORED(AABB, size, Vector3, size)
VARIANT_SETGET_MEMBER(VariantSetGetValue, AABB, end, Vector3, base.get_end(), base.set_end(value))

VARIANT_SETGET_STORED(Transform2D, x, Vector2, columns[0])
VARIANT_SETGET_STORED(Transform2D, y, Vector2, columns[1])
VARIANT_SETGET_STORED(Transform2D, origin, Vector2, columns[2])

// x, y, z and normal address the same three floats.
VARIANT_SETGET_FLOAT(Plane, x, normal.x)
VARIANT_SETGET_FLOAT(Plane, y, normal.y)
VARIANT_SETGET_FLOAT(Plane, z, normal.z)
VARIANT_SETGET_FLOAT(Plane, d, d)
VARIANT_SETGET_STORED(Plane, normal, Vector3, normal)

VARIANT_SETGET_FLOAT(Quaternion, x, x)
VARIANT_SETGET_FLOAT(Quaternion, y, y)
VARIANT_SETGET_FLOAT(Quaternion, z, z)
VARIANT_SETGET_FLOAT(Quaternion, w, w)

// A basis is stored by rows; its members are its columns, the local axes.
VARIANT_SETGET_MEMBER(VariantSetGetValue, Basis, x, Vector3, base.get_column(0), base.set_column(0, value))
VARIANT_SETGET_MEMBER(VariantSetGetValue, Basis, y, Vector3, base.get_column(1), base.set_column(1, value))
VARIANT_SETGET_MEMBER(VariantSetGetValue, Basis, z, Vector3, base.get_column(2), base.set_column(2, value))

VARIANT_SETGET_STORED(Transform3D, basis, Basis, basis)
VARIANT_SETGET_STORED(Transform3D, origin, Vector3, origin)

VARIANT_SETGET_STORED(Projection, x, Vector4, columns[0])
VARIANT_SETGET_STORED(Projection, y, Vector4, columns[1])
VARIANT_SETGET_STORED(Projection, z, Vector4, columns[2])
VARIANT_SETGET_STORED(Projection, w, Vector4, columns[3])

VARIANT_SETGET_FLOAT(Color, r, r)
VARIANT_SETGET_FLOAT(Color, g, g)
VARIANT_SETGET_FLOAT(Color, b, b)
VARIANT_SETGET_FLOAT(Color, a, a)

#define VARIANT_SETGET_COLOR_8BIT(m_member, m_channel) \
	VARIANT_SETGET_MEMBER(VariantSetGetNumber, Color, m_member, int32_t, _variant_setget_channel_to_8bit(base.m_channel), base.m_channel = _variant_setget_channel_from_8bit(value))

VARIANT_SETGET_COLOR_8BIT(r8, r)
VARIANT_SETGET_COLOR_8BIT(g8, g)
VARIANT_SETGET_COLOR_8BIT(b8, b)
VARIANT_SETGET_COLOR_8BIT(a8, a)

// Writing one channel of a colour model keeps the model's other two channels and the alpha.
VARIANT_SETGET_MEMBER(VariantSetGetNumber, Color, h, float, base.get_h(), base.set_hsv(value, base.get_s(), base.get_v(), base.a))
VARIANT_SETGET_MEMBER(VariantSetGetNumber, Color, s, float, base.get_s(), base.set_hsv(base.get_h(), value, base.get_v(), base.a))
VARIANT_SETGET_MEMBER(VariantSetGetNumber, Color, v, float, base.get_v(), base.set_hsv(base.get_h(), base.get_s(), value, base.a))
VARIANT_SETGET_MEMBER(VariantSetGetNumber, Color, ok_hsl_h, float, base.get_ok_hsl_h(), base.set_ok_hsl(value, base.get_ok_hsl_s(), base.get_ok_hsl_l(), base.a))
VARIANT_SETGET_MEMBER(VariantSetGetNumber, Color, ok_hsl_s, float, base.get_ok_hsl_s(), base.set_ok_hsl(base.get_ok_hsl_h(), value, base.get_ok_hsl_l(), base.a))
VARIANT_SETGET_MEMBER(VariantSetGetNumber, Color, ok_hsl_l, float, base.get_ok_hsl_l(), base.set_ok_hsl(base.get_ok_hsl_h(), base.get_ok_hsl_s(), value, base.a))

} // namespace

#define VARIANT_SETGET_REGISTER(m_type, m_base, m_member) \
	add_named_member<VariantSetGet_##m_base##_##m_member>(Variant::m_type, #m_member)

// Within a type the order is the order of lookup and of the property list.
void VariantMemberTables::register_named_setters_getters() {
	VARIANT_SETGET_REGISTER(VECTOR2, Vector2, x);
	VARIANT_SETGET_REGISTER(VECTOR2, Vector2, y);
	VARIANT_SETGET_REGISTER(VECTOR2I, Vector2i, x);
	VARIANT_SETGET_REGISTER(VECTOR2I, Vector2i, y);
	VARIANT_SETGET_REGISTER(VECTOR3, Vector3, x);
	VARIANT_SETGET_REGISTER(VECTOR3, Vector3, y);
	VARIANT_SETGET_REGISTER(VECTOR3, Vector3, z);
	VARIANT_SETGET_REGISTER(VECTOR3I, Vector3i, x);
	VARIANT_SETGET_REGISTER(VECTOR3I, Vector3i, y);
	VARIANT_SETGET_REGISTER(VECTOR3I, Vector3i, z);
	VARIANT_SETGET_REGISTER(VECTOR4, Vector4, x);
	VARIANT_SETGET_REGISTER(VECTOR4, Vector4, y);
	VARIANT_SETGET_REGISTER(VECTOR4, Vector4, z);
	VARIANT_SETGET_REGISTER(VECTOR4, Vector4, w);
	VARIANT_SETGET_REGISTER(VECTOR4I, Vector4i, x);
	VARIANT_SETGET_REGISTER(VECTOR4I, Vector4i, y);
	VARIANT_SETGET_REGISTER(VECTOR4I, Vector4i, z);
	VARIANT_SETGET_REGISTER(VECTOR4I, Vector4i, w);

	VARIANT_SETGET_REGISTER(RECT2, Rect2, position);
	VARIANT_SETGET_REGISTER(RECT2, Rect2, size);
	VARIANT_SETGET_REGISTER(RECT2, Rect2, end);
	VARIANT_SETGET_REGISTER(RECT2I, Rect2i, position);
	VARIANT_SETGET_REGISTER(RECT2I, Rect2i, size);
	VARIANT_SETGET_REGISTER(RECT2I, Rect2i, end);
	VARIANT_SETGET_REGISTER(AABB, AABB, position);
	VARIANT_SETGET_REGISTER(AABB, AABB, size);
	VARIANT_SETGET_REGISTER(AABB, AABB, end);

	VARIANT_SETGET_REGISTER(TRANSFORM2D, Transform2D, x);
	VARIANT_SETGET_REGISTER(TRANSFORM2D, Transform2D, y);
	VARIANT_SETGET_REGISTER(TRANSFORM2D, Transform2D, origin);

	VARIANT_SETGET_REGISTER(PLANE, Plane, x);
	VARIANT_SETGET_REGISTER(PLANE, Plane, y);
	VARIANT_SETGET_REGISTER(PLANE, Plane, z);
	VARIANT_SETGET_REGISTER(PLANE, Plane, d);
	VARIANT_SETGET_REGISTER(PLANE, Plane, normal);

	VARIANT_SETGET_REGISTER(QUATERNION, Quaternion, x);
	VARIANT_SETGET_REGISTER(QUATERNION, Quaternion, y);
	VARIANT_SETGET_REGISTER(QUATERNION, Quaternion, z);
	VARIANT_SETGET_REGISTER(QUATERNION, Quaternion, w);

	VARIANT_SETGET_REGISTER(BASIS, Basis, x);
	VARIANT_SETGET_REGISTER(BASIS, Basis, y);
	VARIANT_SETGET_REGISTER(BASIS, Basis, z);

	VARIANT_SETGET_REGISTER(TRANSFORM3D, Transform3D, basis);
	VARIANT_SETGET_REGISTER(TRANSFORM3D, Transform3D, origin);

	VARIANT_SETGET_REGISTER(PROJECTION, Projection, x);
	VARIANT_SETGET_REGISTER(PROJECTION, Projection, y);
	VARIANT_SETGET_REGISTER(PROJECTION, Projection, z);
	VARIANT_SETGET_REGISTER(PROJECTION, Projection, w);

	VARIANT_SETGET_REGISTER(COLOR, Color, r);
	VARIANT_SETGET_REGISTER(COLOR, Color, g);
	VARIANT_SETGET_REGISTER(COLOR, Color, b);
	VARIANT_SETGET_REGISTER(COLOR, Color, a);
	VARIANT_SETGET_REGISTER(COLOR, Color, r8);
	VARIANT_SETGET_REGISTER(COLOR, Color, g8);
	VARIANT_SETGET_REGISTER(COLOR, Color, b8);
	VARIANT_SETGET_REGISTER(COLOR, Color, a8);
	VARIANT_SETGET_REGISTER(COLOR, Color, h);
	VARIANT_SETGET_REGISTER(COLOR, Color, s);
	VARIANT_SETGET_REGISTER(COLOR, Color, v);
	VARIANT_SETGET_REGISTER(COLOR, Color, ok_hsl_h);
	VARIANT_SETGET_REGISTER(COLOR, Color, ok_hsl_s);
	VARIANT_SETGET_REGISTER(COLOR, Color, ok_hsl_l);
}

// The lists keep their storage; only their entries and the names' references go.
void VariantMemberTables::unregister_named_setters_getters() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		named_member_infos[i].clear();
		named_member_names[i].clear();
	}
}

#undef VARIANT_SETGET_REGISTER
#undef VARIANT_SETGET_COLOR_8BIT
#undef VARIANT_SETGET_STORED
#undef VARIANT_SETGET_INT
#undef VARIANT_SETGET_FLOAT
#undef VARIANT_SETGET_FIELD
#undef VARIANT_SETGET_MEMBER
