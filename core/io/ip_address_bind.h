#pragma once

// How an IPAddress crosses the method binders: scripts see it as its text, so it travels as a String
// value and is parsed on the way in (a value that is not a string converts as Variant's conversion
// does, packed arrays of four numbers included).

#include "core/io/ip_address.h"
#include "core/variant/binder_common.h"
#include "core/variant/type_info.h"

template <>
struct GetTypeInfo<IPAddress> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::STRING;
	static inline PropertyInfo type_property_info() { return PropertyInfo(Variant::STRING, String()); }
};

template <>
struct VariantInternalAccessor<IPAddress> {
	static _FORCE_INLINE_ IPAddress get(const Variant *p_variant) { return IPAddress(*VariantInternal::get_string(p_variant)); }
	static _FORCE_INLINE_ void set(Variant *p_variant, const IPAddress &p_value) { *VariantInternal::get_string(p_variant) = String(p_value); }
};

template <>
struct PtrToArg<IPAddress> {
	static _FORCE_INLINE_ IPAddress convert(const void *p_ptr) { return IPAddress(*reinterpret_cast<const String *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const IPAddress &p_value, void *p_ptr) { *reinterpret_cast<String *>(p_ptr) = String(p_value); }
};
