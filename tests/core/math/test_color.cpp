#include "core/math/color.h"

#include "core/math/oklab.h"
#include "core/string/ustring.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

void expect_color_near(const Color &p_actual, const Color &p_expected, float p_tolerance, const char *p_label) {
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(p_actual[i], p_expected[i], p_tolerance) << p_label << ", channel " << i;
	}
}

void expect_color_eq(const Color &p_actual, const Color &p_expected, const char *p_label) {
	for (int i = 0; i < 4; i++) {
		EXPECT_FLOAT_EQ(p_actual[i], p_expected[i]) << p_label << ", channel " << i;
	}
}

} // namespace

TEST(Color, DefaultIsOpaqueBlackAndLayoutIsFourFloats) {
	static_assert(sizeof(Color) == 16);
	const Color c;
	EXPECT_EQ(c.r, 0.0f);
	EXPECT_EQ(c.g, 0.0f);
	EXPECT_EQ(c.b, 0.0f);
	EXPECT_EQ(c.a, 1.0f);
	const Color d(0.1f, 0.2f, 0.3f, 0.4f);
	EXPECT_EQ(d[0], 0.1f);
	EXPECT_EQ(d[3], 0.4f);
	EXPECT_EQ(Color(d, 0.9f), Color(0.1f, 0.2f, 0.3f, 0.9f));
}

TEST(Color, UnpackingDividesEachField) {
	const Color c = Color::hex(0x11223344);
	EXPECT_EQ(c, Color(17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f));
	EXPECT_EQ(c.to_rgba32(), 0x11223344u);

	const Color w = Color::hex64(0xFFFF800000004000ull);
	EXPECT_EQ(w, Color(1.0f, 32768 / 65535.0f, 0.0f, 16384 / 65535.0f));

	// Nothing is clamped: the integers may lie outside 0..255.
	const Color over = Color::from_rgba8(300, -5, 255, 0);
	EXPECT_FLOAT_EQ(over.r, 1.1764706f);
	EXPECT_FLOAT_EQ(over.g, -0.019607844f);
	EXPECT_EQ(over.b, 1.0f);
	EXPECT_EQ(over.a, 0.0f);
	EXPECT_EQ(Color::from_rgba8(255, 0, 0), Color(1, 0, 0, 1));
}

TEST(Color, SharedExponentUnpacking) {
	// Exponent 3, mantissas 9, 7, 5: each scaled by 2^(3 - 24).
	const uint32_t packed = (3u << 27) | (5u << 18) | (7u << 9) | 9u;
	const Color c = Color::from_rgbe9995(packed);
	const float scale = std::ldexp(1.0f, -21);
	EXPECT_EQ(c, Color(9 * scale, 7 * scale, 5 * scale, 1.0f));

	// The largest mantissas and exponent stay finite.
	const Color top = Color::from_rgbe9995(0xFFFFFFFFu);
	EXPECT_EQ(top.r, 511.0f * 128.0f);
	EXPECT_EQ(top.a, 1.0f);
}

TEST(Color, PackingFieldOrders) {
	const Color c(1.0f, 0.5f, 0.25f, 0.75f);
	struct Case {
		const char *name;
		uint64_t actual;
		uint64_t expected;
	} cases[] = {
		// 0.5 * 255 = 127.5 rounds away from zero to 128.
		{ "argb32", c.to_argb32(), 0xBFFF8040u },
		{ "abgr32", c.to_abgr32(), 0xBF4080FFu },
		{ "rgba32", c.to_rgba32(), 0xFF8040BFu },
		{ "argb64", c.to_argb64(), 0xBFFFFFFF80004000ull },
		{ "abgr64", c.to_abgr64(), 0xBFFF40008000FFFFull },
		{ "rgba64", c.to_rgba64(), 0xFFFF80004000BFFFull },
	};
	for (const Case &k : cases) {
		EXPECT_EQ(k.actual, k.expected) << k.name;
	}
}

TEST(Color, PackingWrapsInsteadOfClamping) {
	struct Case {
		float channel;
		uint32_t byte;
		uint32_t field16;
	} cases[] = {
		{ 2.0f, 0xFE, 0xFFFE },  // 510 and 131070 keep their low bits.
		{ -0.5f, 0x80, 0x8000 }, // -127.5 rounds to -128; -32767.5 to -32768.
		{ -1.0f, 0x01, 0x0001 },
		{ 1.5f, 0x7F, 0x7FFF }, // 382.5 rounds to 383 = 0x17F.
		{ 0.0f, 0x00, 0x0000 },
		{ 1.0f, 0xFF, 0xFFFF },
	};
	for (const auto &k : cases) {
		const Color c(k.channel, 0, 0, 0);
		EXPECT_EQ(c.to_rgba32() >> 24, k.byte) << k.channel;
		EXPECT_EQ(c.to_rgba64() >> 48, k.field16) << k.channel;
	}
	EXPECT_EQ(Color(2.0f, -0.5f, 1.5f, -1.0f).to_argb32(), 0x01FE807Fu);
}

TEST(Color, PackingNonFiniteChannelsIsDefined) {
	// Values no integer can hold must not reach an undefined float-to-int conversion; a NaN packs
	// as 0 and the results stay deterministic.
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(Color(nan, nan, nan, nan).to_rgba32(), 0u);
	EXPECT_EQ(Color(nan, nan, nan, nan).to_rgba64(), 0u);
	EXPECT_EQ(Color(inf, -inf, 1e30f, -1e30f).to_rgba32(), Color(inf, -inf, 1e30f, -1e30f).to_rgba32());
	(void)Color(inf, -inf, 1e30f, -1e30f).to_abgr64();
}

TEST(Color, HsvComponents) {
	struct Case {
		const char *name;
		Color color;
		float h, s, v;
	} cases[] = {
		{ "red", Color(1, 0, 0), 0.0f, 1.0f, 1.0f },
		{ "green", Color(0, 1, 0), 1.0f / 3.0f, 1.0f, 1.0f },
		{ "blue", Color(0, 0, 1), 2.0f / 3.0f, 1.0f, 1.0f },
		{ "magenta", Color(1, 0, 1), 0.8333333f, 1.0f, 1.0f },
		{ "red towards magenta wraps to a positive hue", Color(1, 0, 0.5f), 1.0f - 1.0f / 12.0f, 1.0f, 1.0f },
		{ "grey", Color(0.3f, 0.3f, 0.3f), 0.0f, 0.0f, 0.3f },
		{ "black", Color(0, 0, 0), 0.0f, 0.0f, 0.0f },
		{ "half orange", Color(0.5f, 0.25f, 0.0f, 0.2f), 1.0f / 12.0f, 1.0f, 0.5f },
	};
	for (const Case &k : cases) {
		EXPECT_FLOAT_EQ(k.color.get_h(), k.h) << k.name;
		EXPECT_FLOAT_EQ(k.color.get_s(), k.s) << k.name;
		EXPECT_FLOAT_EQ(k.color.get_v(), k.v) << k.name;
	}
}

TEST(Color, HsvSectorsAndRoundTrip) {
	struct Case {
		const char *name;
		float h, s, v;
		Color expected;
	} cases[] = {
		{ "sector 0", 0.0f, 1.0f, 1.0f, Color(1, 0, 0) },
		{ "sector 1", 1.0f / 6.0f + 1.0f / 12.0f, 1.0f, 1.0f, Color(0.5f, 1, 0) },
		{ "sector 2", 2.0f / 6.0f + 1.0f / 12.0f, 1.0f, 1.0f, Color(0, 1, 0.5f) },
		{ "sector 3", 3.0f / 6.0f + 1.0f / 12.0f, 1.0f, 1.0f, Color(0, 0.5f, 1) },
		{ "sector 4", 4.0f / 6.0f + 1.0f / 12.0f, 1.0f, 1.0f, Color(0.5f, 0, 1) },
		{ "sector 5", 5.0f / 6.0f + 1.0f / 12.0f, 1.0f, 1.0f, Color(1, 0, 0.5f) },
		{ "a full turn is sector 0 again", 1.0f, 1.0f, 1.0f, Color(1, 0, 0) },
		// A negative hue keeps its sign through fmod and takes the last branch: (v, p, q).
		{ "negative hue", -0.25f, 1.0f, 1.0f, Color(1, 0, 0.5f) },
		{ "half saturation", 0.0f, 0.5f, 0.8f, Color(0.8f, 0.4f, 0.4f) },
		{ "oversaturated is not clamped", 0.0f, 2.0f, 1.0f, Color(1, -1, -1) },
	};
	for (const Case &k : cases) {
		expect_color_near(Color::from_hsv(k.h, k.s, k.v), k.expected, 1e-5f, k.name);
	}

	// Exactly zero saturation is grey whatever the hue, even a non-finite one.
	for (float h : { 0.0f, 0.37f, -3.0f, std::numeric_limits<float>::quiet_NaN() }) {
		EXPECT_EQ(Color::from_hsv(h, 0.0f, 0.3f, 1.0f), Color(0.3f, 0.3f, 0.3f, 1.0f)) << h;
	}
	EXPECT_EQ(Color::from_hsv(0.5f, 0.5f, 0.5f, 0.25f).a, 0.25f);

	// set_hsv overwrites every channel, alpha included.
	Color c(0.9f, 0.9f, 0.9f, 0.9f);
	c.set_hsv(0.0f, 1.0f, 1.0f, 0.5f);
	EXPECT_EQ(c, Color(1, 0, 0, 0.5f));

	// get_h/get_s/get_v recover the inputs of colours inside the range.
	const Color samples[] = { Color(0.2f, 0.4f, 0.6f), Color(0.9f, 0.5f, 0.1f), Color(0.7f, 0.1f, 0.3f), Color(0.05f, 0.9f, 0.2f) };
	for (const Color &s : samples) {
		const Color back = Color::from_hsv(s.get_h(), s.get_s(), s.get_v(), s.a);
		expect_color_near(back, s, 1e-5f, "hsv round trip");
	}

	// A NaN hue must not make the sector choice undefined.
	(void)Color::from_hsv(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f);
	(void)Color::from_hsv(std::numeric_limits<float>::infinity(), 1.0f, 1.0f);
}

// Expected values below come from an independent double-precision evaluation of the published Okhsl
// conversion; the float implementation must agree to well within display precision.
TEST(Color, OkHslFromSrgbMatchesPublishedMethod) {
	struct Case {
		Color color;
		float h, s, l;
	} cases[] = {
		{ Color(1, 0, 0), 0.0812052f, 1.0f, 0.5680847f },
		{ Color(0, 1, 0), 0.3958204f, 1.0f, 0.8445290f },
		{ Color(0, 0, 1), 0.7334778f, 1.0f, 0.3665653f },
		{ Color(1, 1, 0), 0.3049145f, 1.0f, 0.9627044f },
		{ Color(0.2f, 0.4f, 0.6f), 0.6956474f, 0.6170652f, 0.4203582f },
		{ Color(0.9f, 0.5f, 0.1f), 0.1599189f, 0.9418667f, 0.6480770f },
		{ Color(0.5f, 0.5f, 0.25f), 0.3022043f, 0.5709624f, 0.5170494f },
	};
	for (const Case &k : cases) {
		EXPECT_NEAR(k.color.get_ok_hsl_h(), k.h, 2e-4f) << k.color.r << " " << k.color.g << " " << k.color.b;
		EXPECT_NEAR(k.color.get_ok_hsl_s(), k.s, 2e-4f) << k.color.r << " " << k.color.g << " " << k.color.b;
		EXPECT_NEAR(k.color.get_ok_hsl_l(), k.l, 2e-4f) << k.color.r << " " << k.color.g << " " << k.color.b;
	}
}

TEST(Color, OkHslToSrgbMatchesPublishedMethod) {
	struct Case {
		float h, s, l;
		Color expected;
	} cases[] = {
		{ 0.0f, 0.5f, 0.5f, Color(0.6670344f, 0.3513900f, 0.4561521f) },
		{ 0.6f, 0.3f, 0.2f, Color(0.1204842f, 0.1945367f, 0.2139740f) },
		{ 0.9f, 0.9f, 0.4f, Color(0.5794386f, 0.0739434f, 0.6269232f) },
		{ 0.5f, 0.8f, 0.6f, Color(0.2036976f, 0.6485687f, 0.5772325f) },
		{ 0.1f, 0.0f, 0.5f, Color(0.4661808f, 0.4661808f, 0.4661808f) },
		// Full saturation lands a hair outside the gamut; the result is clamped to 0.
		{ 0.25f, 1.0f, 0.7f, Color(0.8176395f, 0.6495690f, 0.0f) },
	};
	for (const Case &k : cases) {
		expect_color_near(Color::from_ok_hsl(k.h, k.s, k.l), k.expected, 2e-4f, "from_ok_hsl");
	}
}

TEST(Color, OkHslEdgesAndRoundTrip) {
	// Lightness exactly 1 or 0 short-circuits to white or black; alpha is clamped too.
	EXPECT_EQ(Color::from_ok_hsl(0.3f, 0.7f, 1.0f, 2.0f), Color(1, 1, 1, 1));
	EXPECT_EQ(Color::from_ok_hsl(0.3f, 0.7f, 0.0f, -1.0f), Color(0, 0, 0, 0));
	// A NaN alpha is not turned into a number by the clamp.
	EXPECT_TRUE(std::isnan(Color::from_ok_hsl(0.3f, 0.7f, 0.5f, std::numeric_limits<float>::quiet_NaN()).a));

	// A grey has no hue direction: black's chroma is exactly zero, so its NaN saturation is read as
	// 0; other greys keep a float residue of chroma far below display precision.
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_s(), 0.0f);
	for (float v : { 0.0f, 0.18f, 0.5f, 1.0f }) {
		const Color grey(v, v, v);
		EXPECT_NEAR(grey.get_ok_hsl_s(), 0.0f, 1e-5f) << v;
		const float h = grey.get_ok_hsl_h();
		EXPECT_TRUE(h >= 0.0f && h <= 1.0f) << v;
	}
	EXPECT_NEAR(Color(1, 1, 1).get_ok_hsl_l(), 1.0f, 1e-4f);
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_l(), 0.0f);

	Color c(0.1f, 0.1f, 0.1f, 0.1f);
	c.set_ok_hsl(0.5f, 0.8f, 0.6f, 0.75f);
	expect_color_near(c, Color(0.2036976f, 0.6485687f, 0.5772325f, 0.75f), 2e-4f, "set_ok_hsl");

	const Color samples[] = { Color(0.2f, 0.4f, 0.6f), Color(0.9f, 0.5f, 0.1f), Color(0.7f, 0.1f, 0.3f), Color(0.05f, 0.9f, 0.2f), Color(0.5f, 0.5f, 0.25f) };
	for (const Color &s : samples) {
		const Color back = Color::from_ok_hsl(s.get_ok_hsl_h(), s.get_ok_hsl_s(), s.get_ok_hsl_l(), s.a);
		expect_color_near(back, s, 1e-4f, "okhsl round trip");
	}
}

TEST(Color, OklabTransformsInvertEachOther) {
	const OklabColor white = linear_srgb_to_oklab(1, 1, 1);
	EXPECT_NEAR(white.L, 1.0f, 1e-4f);
	EXPECT_NEAR(white.a, 0.0f, 1e-4f);
	EXPECT_NEAR(white.b, 0.0f, 1e-4f);
	const OklabColor lab = linear_srgb_to_oklab(0.25f, 0.5f, 0.75f);
	const LinearSrgbColor back = oklab_to_linear_srgb(lab.L, lab.a, lab.b);
	EXPECT_NEAR(back.r, 0.25f, 1e-5f);
	EXPECT_NEAR(back.g, 0.5f, 1e-5f);
	EXPECT_NEAR(back.b, 0.75f, 1e-5f);
}

TEST(Color, ArithmeticActsOnAllFourChannels) {
	const Color x(0.25f, 0.5f, 0.75f, 0.9f);
	const Color y(0.5f, 0.25f, 0.5f, 0.5f);
	EXPECT_EQ(x + y, Color(0.75f, 0.75f, 1.25f, 1.4f));
	EXPECT_EQ(x - y, Color(-0.25f, 0.25f, 0.25f, 0.9f - 0.5f));
	EXPECT_EQ(x * y, Color(0.125f, 0.125f, 0.375f, 0.45f));
	EXPECT_EQ(x / y, Color(0.5f, 2.0f, 1.5f, 1.8f));
	EXPECT_EQ(x * 2.0f, Color(0.5f, 1.0f, 1.5f, 1.8f));
	EXPECT_EQ(2.0f * x, x * 2.0f);
	EXPECT_EQ(x / 2.0f, Color(0.125f, 0.25f, 0.375f, 0.45f));

	Color z = x;
	z += y;
	EXPECT_EQ(z, x + y);
	z = x;
	z *= y;
	EXPECT_EQ(z, x * y);
	z = x;
	z *= 2.0f;
	EXPECT_EQ(z, x * 2.0f);

	// Division by a zero channel yields the float result, no report.
	const Color q = x / Color(0, 0, 1, 1);
	EXPECT_TRUE(std::isinf(q.r));

	// Negation complements alpha too; inverted() keeps it.
	expect_color_eq(-x, Color(0.75f, 0.5f, 0.25f, 0.1f), "negation");
	expect_color_eq(x.inverted(), Color(0.75f, 0.5f, 0.25f, 0.9f), "inverted");
}

TEST(Color, ClampAndApproximateEquality) {
	const Color c(1.5f, -0.5f, 0.5f, 2.0f);
	EXPECT_EQ(c.clamp(), Color(1.0f, 0.0f, 0.5f, 1.0f));
	EXPECT_EQ(c.clamp(Color(0.6f, 0.6f, 0.6f, 0.6f), Color(0.7f, 0.7f, 0.7f, 0.7f)), Color(0.7f, 0.6f, 0.6f, 0.7f));

	struct Case {
		const char *name;
		Color x, y;
		bool equal;
	} cases[] = {
		{ "identical", Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.1f, 0.2f, 0.3f, 0.4f), true },
		{ "below the absolute tolerance", Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.100009f, 0.2f, 0.3f, 0.4f), true },
		{ "above it", Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.10002f, 0.2f, 0.3f, 0.4f), false },
		{ "alpha differs", Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.1f, 0.2f, 0.3f, 0.5f), false },
		{ "relative tolerance of large values", Color(100000.0f, 0, 0, 1), Color(100000.5f, 0, 0, 1), true },
		{ "infinities", Color(INFINITY, 0, 0, 1), Color(INFINITY, 0, 0, 1), true },
		{ "NaN", Color(NAN, 0, 0, 1), Color(NAN, 0, 0, 1), false },
	};
	for (const Case &k : cases) {
		EXPECT_EQ(k.x.is_equal_approx(k.y), k.equal) << k.name;
	}
}

TEST(Color, LerpLightenDarkenBlend) {
	const Color base(0.2f, 0.4f, 0.6f, 0.8f);
	const Color target(0.6f, 0.2f, 1.0f, 0.0f);
	EXPECT_EQ(base.lerp(target, 0.0f), base);
	expect_color_near(base.lerp(target, 0.5f), Color(0.4f, 0.3f, 0.8f, 0.4f), 1e-6f, "halfway");
	// Weights outside 0..1 extrapolate.
	expect_color_near(base.lerp(target, 2.0f), Color(1.0f, 0.0f, 1.4f, -0.8f), 1e-6f, "extrapolated");

	EXPECT_EQ(base.lightened(0.0f), base);
	EXPECT_EQ(base.darkened(0.0f), base);
	expect_color_near(base.lightened(0.5f), Color(0.6f, 0.7f, 0.8f, 0.8f), 1e-6f, "lightened");
	EXPECT_EQ(base.darkened(1.0f), Color(0, 0, 0, 0.8f));

	EXPECT_EQ(Color(0.3f, 0.3f, 0.3f, 0.0f).blend(Color(0.7f, 0.7f, 0.7f, 0.0f)), Color(0, 0, 0, 0));
	EXPECT_EQ(base.blend(Color(0.9f, 0.1f, 0.5f, 1.0f)), Color(0.9f, 0.1f, 0.5f, 1.0f));
	EXPECT_EQ(base.blend(Color(0.9f, 0.1f, 0.5f, 0.0f)).a, base.a);
	expect_color_near(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f)), Color(0.5f, 0, 0.5f, 1), 1e-6f, "half over");
}

TEST(Color, LuminanceAndTransferCurves) {
	EXPECT_EQ(Color(1, 1, 1, 0.3f).get_luminance(), 1.0f);
	EXPECT_EQ(Color(0, 0, 0, 0.3f).get_luminance(), 0.0f);

	EXPECT_EQ(Color(0, 1, 0, 0.5f).srgb_to_linear(), Color(0, 1, 0, 0.5f));
	EXPECT_EQ(Color(0, 1, 0, 0.5f).linear_to_srgb(), Color(0, 1, 0, 0.5f));
	// The threshold itself takes the power branch, negatives the linear one.
	const float at_threshold = Color(0.04045f, 0, 0).srgb_to_linear().r;
	EXPECT_FLOAT_EQ(at_threshold, powf(float((0.04045f + 0.055) / 1.055), 2.4f));
	EXPECT_EQ(Color(-0.5f, 0, 0).srgb_to_linear().r, -0.5f * 0.07739938f);
	// Overbright values are not clamped.
	EXPECT_GT(Color(2, 0, 0).linear_to_srgb().r, 1.0f);
	expect_color_near(Color(0.2f, 0.5f, 0.9f, 0.4f).srgb_to_linear().linear_to_srgb(), Color(0.2f, 0.5f, 0.9f, 0.4f), 1e-5f, "transfer round trip");
	EXPECT_NEAR(Color(0.5f, 0, 0).srgb_to_linear().r, 0.2140411f, 1e-6f);
}

// ---- Text: HTML codes and named colours ----

TEST(ColorNames, ConcurrentFirstLookupsAgree) {
	// Several threads race to make the first lookup, which builds the shared index; each must see
	// the complete index. (Defined before every other test that looks a name up, so that the build really is contended.)
	constexpr int THREADS = 8;
	std::atomic<int> failures = 0;
	std::atomic<bool> go = false;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&]() {
			while (!go.load()) {
			}
			for (int i = 0; i < Color::get_named_color_count(); i++) {
				if (Color::find_named_color(Color::get_named_color_name(i)) != i) {
					failures++;
				}
			}
		});
	}
	go = true;
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(failures.load(), 0);
}

namespace {

std::string to_std(const String &p_text) {
	const CharString utf8 = p_text.utf8();
	return utf8.length() ? std::string(utf8.get_data()) : std::string();
}

// A code whose given character is U+0130, a letter whose code point has the low byte of '0'.
String with_dotted_capital_i(const char *p_before, const char *p_after) {
	return String(p_before) + String::chr(0x130) + String(p_after);
}

} // namespace

TEST(ColorText, ToHtmlClampsEachChannel) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	struct Case {
		Color color;
		bool alpha;
		const char *expected;
	} cases[] = {
		{ Color(1, 0.5f, 0.25f, 0.75f), true, "ff8040bf" },
		{ Color(1, 0.5f, 0.25f, 0.75f), false, "ff8040" },
		{ Color(1.2f, -0.1f, 0.5f, 1), true, "ff0080ff" },
		{ Color(nan, inf, -inf, 1e30f), true, "00ff00ff" },
		{ Color(0.0f, 0.0f, 0.0f, 0.0f), true, "00000000" },
		{ Color::hex(0x0a1b2c3d), true, "0a1b2c3d" },
	};
	for (const Case &k : cases) {
		EXPECT_EQ(to_std(k.color.to_html(k.alpha)), k.expected);
	}
	EXPECT_EQ(to_std(Color(1, 0, 0, 1).to_html()), "ff0000ff");
}

TEST(ColorText, HtmlReadsEveryLengthWithAndWithoutHash) {
	struct Case {
		const char *code;
		Color expected;
	} cases[] = {
		{ "#F80", Color(1, 0.53333336f, 0, 1) },
		{ "F80", Color(1, 0.53333336f, 0, 1) },
		{ "f80c", Color(1, 0.53333336f, 0, 0.8f) },
		{ "#f80c", Color(1, 0.53333336f, 0, 0.8f) },
		{ "#ff8000", Color::hex(0xFF8000FF) },
		{ "ff8000", Color::hex(0xFF8000FF) },
		{ "ff8000cc", Color::hex(0xFF8000CC) },
		{ "#FF8000CC", Color::hex(0xFF8000CC) },
		{ "#FfA", Color(1, 1, 10.0f / 15.0f, 1) },
		{ "#0aB1c2D3", Color::hex(0x0AB1C2D3) },
	};
	ReportCapture capture;
	for (const Case &k : cases) {
		EXPECT_TRUE(Color::html_is_valid(k.code)) << k.code;
		EXPECT_EQ(Color::html(k.code), k.expected) << k.code;
		EXPECT_EQ(Color::from_string(k.code, Color(0.5f, 0.5f, 0.5f, 0.5f)), k.expected) << k.code;
	}
	EXPECT_EQ(capture.count(), 0u);

	// Packing and parsing agree on every byte.
	for (uint32_t v : { 0x00000000u, 0xFFFFFFFFu, 0x11223344u, 0x80FF017Fu }) {
		EXPECT_EQ(Color::html(Color::hex(v).to_html()), Color::hex(v)) << v;
	}
}

TEST(ColorText, HtmlRejectsInvalidCodesWithReports) {
	const char *length_error = "Method/function failed. Returning: Color()";
	struct Case {
		String code;
		const char *error;
	} cases[] = {
		{ "#12345", length_error },
		{ "#", length_error },
		{ "1234567", length_error },
		{ "#123456789", length_error },
		{ "12", length_error },
		{ "5z0000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "z50000", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ "00z000", "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ "00000z", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "#000000-1", "Condition \"a < 0.0f\" is true. Returning: Color()" },
		{ "#00g", "Condition \"b < 0.0f\" is true. Returning: Color()" },
		{ "000 ", "Condition \"a < 0.0f\" is true. Returning: Color()" },
		// Only one leading "#" is dropped.
		{ "##fff", "Condition \"r < 0.0f\" is true. Returning: Color()" },
		{ with_dotted_capital_i("ab", "def"), "Condition \"g < 0.0f\" is true. Returning: Color()" },
		{ with_dotted_capital_i("#ab", ""), "Condition \"b < 0.0f\" is true. Returning: Color()" },
	};
	for (const Case &k : cases) {
		const std::string code = to_std(k.code);
		EXPECT_FALSE(Color::html_is_valid(k.code)) << code;

		ReportCapture capture;
		EXPECT_EQ(Color::html(k.code), Color()) << code;
		ASSERT_EQ(capture.count(), 1u) << code;
		EXPECT_EQ(capture.reports[0].error, k.error) << code;
		EXPECT_EQ(capture.reports[0].message, "Invalid color code: " + code + ".");
		EXPECT_EQ(capture.reports[0].function, "html");
		EXPECT_EQ(capture.reports[0].file, "core/math/color.cpp");

		// The silent forms report nothing.
		capture.clear();
		const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
		EXPECT_EQ(Color::from_string(k.code, fallback), fallback) << code;
		EXPECT_EQ(capture.count(), 0u) << code;
	}

	// The empty code is opaque black without a report, and not valid.
	ReportCapture capture;
	EXPECT_EQ(Color::html(""), Color());
	EXPECT_FALSE(Color::html_is_valid(""));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ColorNames, TableOrderAndValues) {
	ASSERT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(to_std(Color::get_named_color_name(0)), "ALICE_BLUE");
	EXPECT_EQ(to_std(Color::get_named_color_name(145)), "YELLOW_GREEN");

	// Alphabetical, except that SEA_GREEN (120) precedes SEASHELL (121).
	for (int i = 0; i + 1 < Color::get_named_color_count(); i++) {
		const String here = Color::get_named_color_name(i);
		const String next = Color::get_named_color_name(i + 1);
		if (i == 120) {
			EXPECT_EQ(to_std(here), "SEA_GREEN");
			EXPECT_EQ(to_std(next), "SEASHELL");
			EXPECT_TRUE(next < here);
		} else {
			EXPECT_TRUE(here < next) << to_std(here) << " before " << to_std(next);
		}
	}

	// Every colour is a byte per channel over 255, opaque except TRANSPARENT.
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		const Color c = Color::get_named_color(i);
		EXPECT_EQ(Color::hex(c.to_rgba32()), c) << i;
		if (i != 134) {
			EXPECT_EQ(c.a, 1.0f) << i;
		}
	}

	struct Case {
		int index;
		const char *name;
		uint32_t rgba;
	} cases[] = {
		{ 0, "ALICE_BLUE", 0xF0F8FFFF },
		{ 7, "BLACK", 0x000000FF },
		{ 20, "CYAN", 0x00FFFFFF },
		{ 50, "GRAY", 0xBEBEBEFF },
		{ 51, "GREEN", 0x00FF00FF },
		{ 66, "LIGHT_GOLDENROD", 0xFAFAD2FF },
		{ 80, "MAROON", 0xB03060FF },
		{ 112, "PURPLE", 0xA020F0FF },
		{ 113, "REBECCA_PURPLE", 0x663399FF },
		{ 134, "TRANSPARENT", 0xFFFFFF00 },
		{ 137, "WEB_GRAY", 0x808080FF },
		{ 138, "WEB_GREEN", 0x008000FF },
		{ 139, "WEB_MAROON", 0x800000FF },
		{ 140, "WEB_PURPLE", 0x800080FF },
		{ 142, "WHITE", 0xFFFFFFFF },
		{ 145, "YELLOW_GREEN", 0x9ACD32FF },
	};
	for (const Case &k : cases) {
		EXPECT_EQ(to_std(Color::get_named_color_name(k.index)), k.name);
		EXPECT_EQ(Color::get_named_color(k.index).to_rgba32(), k.rgba) << k.name;
		EXPECT_EQ(Color::find_named_color(k.name), k.index) << k.name;
	}
}

TEST(ColorNames, LookupNormalizesSpellings) {
	struct Case {
		String name;
		int index;
	} cases[] = {
		{ "Alice Blue", 0 },
		{ "alice-blue", 0 },
		{ "ALICE_BLUE", 0 },
		{ "aliceblue", 0 },
		{ "lightgoldenrod", 66 },
		{ "transparent", 134 },
		{ "gray", 50 },
		{ "web gray", 137 },
		{ "O'l.d_ L-a-c-e", 96 },
		{ "  red  ", 114 },
		// Upper-casing is the Unicode mapping: a dotless i becomes I.
		{ String::chr(0x131) + String("vory"), 57 },
		{ "grey", -1 },
		{ "", -1 },
		{ "alice blue!", -1 },
		{ "red2", -1 },
		{ "al/iceblue", -1 },
	};
	for (const Case &k : cases) {
		EXPECT_EQ(Color::find_named_color(k.name), k.index) << to_std(k.name);
	}

	// Every stored name, also lower-cased with spaces, finds its own entry.
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		std::string spaced = to_std(Color::get_named_color_name(i));
		for (char &c : spaced) {
			c = c == '_' ? ' ' : char(c - 'A' + 'a');
		}
		EXPECT_EQ(Color::find_named_color(String(spaced.c_str())), i) << spaced;
	}
}

TEST(ColorNames, NamedAndIndexedAccessReportFailures) {
	ReportCapture capture;
	EXPECT_EQ(Color::named("web gray"), Color::hex(0x808080FF));
	EXPECT_EQ(Color::named("Transparent"), Color(1, 1, 1, 0));
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(Color::named("Grey"), Color());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.reports[0].message, "Invalid color name: Grey.");
	EXPECT_EQ(capture.reports[0].function, "named");
	EXPECT_EQ(capture.reports[0].file, "core/math/color.cpp");

	capture.clear();
	EXPECT_TRUE(Color::get_named_color_name(146).is_empty());
	EXPECT_EQ(Color::get_named_color(-1), Color());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(capture.reports[0].function, "get_named_color_name");
	EXPECT_EQ(capture.reports[1].error, "Index p_idx = -1 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(capture.reports[1].function, "get_named_color");
	EXPECT_EQ(capture.reports[1].file, "core/math/color.cpp");
}

TEST(ColorNames, FromStringFallsBackToNamesThenDefault) {
	const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
	struct Case {
		const char *text;
		Color expected;
	} cases[] = {
		{ "red", Color(1, 0, 0, 1) },
		{ "Web-Gray", Color::hex(0x808080FF) },
		{ "transparent", Color(1, 1, 1, 0) },
		{ "add", Color(10.0f / 15.0f, 13.0f / 15.0f, 13.0f / 15.0f, 1) },
		{ "#bad", Color(11.0f / 15.0f, 10.0f / 15.0f, 13.0f / 15.0f, 1) },
		{ "5z0000", fallback },
		{ "grey", fallback },
		{ "", fallback },
		{ "#red", fallback },
	};
	ReportCapture capture;
	for (const Case &k : cases) {
		EXPECT_EQ(Color::from_string(k.text, fallback), k.expected) << k.text;
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ColorText, TextFormWritesFourDecimals) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	struct Case {
		Color color;
		const char *text;
	} cases[] = {
		{ Color(), "(0.0, 0.0, 0.0, 1.0)" },
		{ Color(1, 0.5f, 0.25f, 0.75f), "(1.0, 0.5, 0.25, 0.75)" },
		// Channels are rounded to four decimals, then trailing zeros dropped.
		{ Color(1.0f / 3.0f, 2.0f / 3.0f, 0.12345f, -0.5f), "(0.3333, 0.6667, 0.1235, -0.5)" },
		{ Color(nan, inf, -inf, 2.0f), "(nan, inf, -inf, 2.0)" },
	};
	for (const Case &k : cases) {
		EXPECT_EQ(to_std(String(k.color)), k.text);
	}
}
