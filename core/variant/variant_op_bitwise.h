#pragma once

// Shifts and bit operations, all on 64-bit ints. A shift takes the low six bits of its count (the
// count modulo 64, never negative), so every count is defined: 1 << 64 is 1 and 1 << -1 is the
// smallest int. `<<` drops the bits that leave bit 63; `>>` copies the sign bit in.

#include "core/variant/variant_op.h"

struct VariantShiftLeft {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) << (uint64_t(p_b) & 63)); }
};

struct VariantShiftRight {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return p_a >> (uint64_t(p_b) & 63); }
};

struct VariantBitAnd {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return p_a & p_b; }
};

struct VariantBitOr {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return p_a | p_b; }
};

struct VariantBitXor {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a, int64_t p_b) { return p_a ^ p_b; }
};

struct VariantBitNegate {
	_FORCE_INLINE_ static int64_t compute(int64_t p_a) { return ~p_a; }
};

template <typename R, typename A, typename B>
using OperatorEvaluatorShiftLeft = OperatorEvaluatorCompute<VariantShiftLeft, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorShiftRight = OperatorEvaluatorCompute<VariantShiftRight, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorBitAnd = OperatorEvaluatorCompute<VariantBitAnd, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorBitOr = OperatorEvaluatorCompute<VariantBitOr, R, A, B>;
template <typename R, typename A, typename B>
using OperatorEvaluatorBitXor = OperatorEvaluatorCompute<VariantBitXor, R, A, B>;
template <typename R, typename A>
using OperatorEvaluatorBitNeg = OperatorEvaluatorComputeUnary<VariantBitNegate, R, A>;
