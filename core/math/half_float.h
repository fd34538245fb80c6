#pragma once

// Conversions between 32-bit floats and 16-bit half floats, the component type of the half-float image
// formats. Half to float is exact for every pattern (subnormals and NaN payloads included). Float to half
// truncates: the low mantissa bits are dropped without rounding, magnitudes below the smallest normal half
// become +0 (no subnormal half is made, the sign is dropped) and magnitudes of 65536 or more become
// infinity. Stored images depend on these exact patterns, so no hardware or library conversion is used.

#include <cstdint>
#include <cstring>

inline float half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1F;
	const uint32_t mantissa = p_half & 0x3FF;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// Subnormal: mantissa × 2^-24, exact in single precision.
			float value = float(mantissa) * (1.0f / 16777216.0f);
			std::memcpy(&bits, &value, 4);
			bits |= sign;
		}
	} else if (exponent == 31) {
		// Infinity or NaN; a NaN keeps its 10 payload bits at the top of the mantissa.
		bits = sign | 0x7F800000u | (mantissa << 13);
	} else {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	}
	float result;
	std::memcpy(&result, &bits, 4);
	return result;
}

inline uint16_t float_to_half(float p_float) {
	uint32_t bits;
	std::memcpy(&bits, &p_float, 4);
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xFF;
	const uint32_t mantissa = bits & 0x7FFFFF;
	// NaN is tested before the overflow rule so that it stays a NaN.
	if (exponent == 0xFF && mantissa != 0) {
		return sign | 0x7FFF;
	}
	if (exponent >= 143) {
		return sign | 0x7C00;
	}
	if (exponent <= 112) {
		return 0;
	}
	return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}
