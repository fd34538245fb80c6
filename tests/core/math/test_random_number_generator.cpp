#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The same draws made directly on a RandomPCG, for comparing a stream with the generator it wraps.
struct RngTestReference {
	RandomPCG pcg;

	uint32_t randi() { return pcg.rand(); }
	float randf() { return pcg.randf(); }
	float randfn(float p_mean, float p_deviation) { return pcg.randfn(p_mean, p_deviation); }
	float randf_range(float p_from, float p_to) { return pcg.random(p_from, p_to); }
	int randi_range(int p_from, int p_to) { return pcg.random(p_from, p_to); }

	explicit RngTestReference(uint64_t p_seed) :
	        pcg(p_seed) {}
};

// The next draws of every kind, in one fixed order, so two streams can be compared whole.
template <typename G>
std::vector<double> rng_test_draws(G &p_generator) {
	std::vector<double> draws;
	for (int i = 0; i < 8; i++) {
		draws.push_back(p_generator.randi());
		draws.push_back(p_generator.randf());
		draws.push_back(p_generator.randfn(2, 3));
		draws.push_back(p_generator.randf_range(-4, 9));
		draws.push_back(p_generator.randi_range(-100, 100));
	}
	return draws;
}

} // namespace

TEST(RandomNumberGenerator, SeededStreamsFollowTheGenerator) {
	Ref<RandomNumberGenerator> rng;
	rng.instantiate();
	rng->set_seed(12345);
	RngTestReference reference(12345);
	EXPECT_EQ(rng->get_state(), reference.pcg.get_state());
	EXPECT_EQ(rng_test_draws(**rng), rng_test_draws(reference));
	EXPECT_EQ(rng->get_state(), reference.pcg.get_state());
	EXPECT_EQ(rng->get_seed(), 12345u) << "the seed, not the state, after draws";

	Ref<RandomNumberGenerator> other;
	other.instantiate();
	other->set_seed(12345);
	RngTestReference again(12345);
	EXPECT_EQ(rng_test_draws(**other), rng_test_draws(again));

	// Every 64-bit value is a seed; the top bit is not a sign.
	rng->set_seed(0xFFFFFFFFFFFFFFFFull);
	EXPECT_EQ(rng->get_seed(), 0xFFFFFFFFFFFFFFFFull);
}

TEST(RandomNumberGenerator, StateRestoresAndSeedReplacesIt) {
	Ref<RandomNumberGenerator> rng;
	rng.instantiate();
	rng->set_seed(99);
	rng->randi();
	const uint64_t seed = rng->get_seed();
	const uint64_t state = rng->get_state();
	const std::vector<double> first = rng_test_draws(**rng);

	// Restoring seed first and state second continues the stream exactly.
	Ref<RandomNumberGenerator> restored;
	restored.instantiate();
	restored->set_seed(seed);
	restored->set_state(state);
	EXPECT_EQ(rng_test_draws(**restored), first);
	EXPECT_EQ(restored->get_seed(), 99u) << "setting the state keeps the seed";

	// A seed set after a state decides the stream alone.
	restored->set_state(0x1234);
	restored->set_seed(7);
	RandomPCG fresh(7);
	EXPECT_EQ(restored->get_state(), fresh.get_state());
}

TEST(RandomNumberGenerator, RangesAndEdgeDraws) {
	Ref<RandomNumberGenerator> rng;
	rng.instantiate();
	rng->set_seed(3);
	const uint64_t state = rng->get_state();
	EXPECT_EQ(rng->randi_range(10, 10), 10);
	EXPECT_EQ(rng->get_state(), state) << "equal bounds draw nothing";

	bool seen_low = false;
	bool seen_high = false;
	for (int i = 0; i < 500; i++) {
		const int value = rng->randi_range(10, 1);
		ASSERT_GE(value, 1);
		ASSERT_LE(value, 10);
		seen_low |= value == 1;
		seen_high |= value == 10;
		const float ranged = rng->randf_range(3, -3);
		ASSERT_GE(ranged, -3);
		ASSERT_LE(ranged, 3);
	}
	EXPECT_TRUE(seen_low && seen_high) << "both bounds are reachable";
	EXPECT_EQ(rng->randfn(5, 0), 5.0f);

	ReportCapture capture;
	EXPECT_EQ(rng->rand_weighted(Vector<float>()), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Weights array is empty.");
	EXPECT_EQ(rng->rand_weighted(Vector<float>({ 0, 1, 0 })), 1);
}

TEST(RandomNumberGenerator, NewStreamsStartFromTheClock) {
	Ref<RandomNumberGenerator> a;
	a.instantiate();
	EXPECT_NE(a->get_seed(), RandomPCG::DEFAULT_SEED);
	const uint64_t before = a->get_seed();
	a->randomize();
	EXPECT_NE(a->get_seed(), before) << "randomize picks a new seed from the clock and the state";
}

TEST(RandomNumberGenerator, ScriptInterface) {
	ClassDB::register_class<RandomNumberGenerator>();
	Object *object = ClassDB::instantiate("RandomNumberGenerator");
	ASSERT_NE(object, nullptr);
	Ref<RandomNumberGenerator> rng = Object::cast_to<RandomNumberGenerator>(object);
	ASSERT_TRUE(rng.is_valid());

	List<MethodInfo> methods;
	ClassDB::get_method_list("RandomNumberGenerator", &methods, true);
	const char *names[] = { "set_seed", "get_seed", "set_state", "get_state", "randi", "randf", "randfn", "randf_range", "randi_range", "rand_weighted", "randomize" };
	ASSERT_EQ(methods.size(), int(std::size(names)));
	int index = 0;
	for (const MethodInfo &method : methods) {
		EXPECT_EQ(method.name, String(names[index++]));
	}

	List<PropertyInfo> properties;
	ClassDB::get_property_list("RandomNumberGenerator", &properties, true);
	ASSERT_EQ(properties.size(), 2);
	EXPECT_EQ(properties.front()->get().name, String("seed"));
	EXPECT_EQ(properties.back()->get().name, String("state"));
	EXPECT_EQ(properties.back()->get().type, Variant::INT);

	// The properties go through the accessors: seed first, then state, repeats the stream.
	EXPECT_TRUE(ClassDB::set_property(object, "seed", 42));
	const Variant draw_a = object->call("randi");
	const Variant draw_b = object->call("randi");
	ASSERT_EQ(draw_a.get_type(), Variant::INT);
	EXPECT_TRUE(ClassDB::set_property(object, "seed", 42));
	Variant state;
	EXPECT_TRUE(ClassDB::get_property(object, "state", state));
	EXPECT_EQ(int64_t(object->call("randi")), int64_t(draw_a));
	EXPECT_TRUE(ClassDB::set_property(object, "state", state));
	EXPECT_EQ(int64_t(object->call("randi")), int64_t(draw_a));
	EXPECT_EQ(int64_t(object->call("randi")), int64_t(draw_b));
	Variant seed;
	EXPECT_TRUE(ClassDB::get_property(object, "seed", seed));
	EXPECT_EQ(int64_t(seed), 42);

	// Defaults of randfn: mean 0 and deviation 1; a zero deviation returns the mean.
	const Variant mean = 5;
	const Variant deviation = 0;
	const Variant *args[2] = { &mean, &deviation };
	Callable::CallError ce;
	EXPECT_EQ(double(object->callp("randfn", args, 2, ce)), 5.0);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	object->callp("randfn", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// The 64-bit seed travels through a signed int value and back unchanged.
	object->call("set_seed", int64_t(-1));
	EXPECT_EQ(rng->get_seed(), 0xFFFFFFFFFFFFFFFFull);
	EXPECT_EQ(int64_t(object->call("get_seed")), -1);
}
