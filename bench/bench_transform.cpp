// Transforms, bases, quaternions and projections against glm on the same operations: composing affine
// transforms (a 3x3 basis and an origin), mapping 10^6 points, inverting a 3x3 basis, slerping unit
// quaternions and inverting 4x4 projection matrices. At exit the time ratios (ours / glm) are printed.
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/random_pcg.h"
#include "core/math/transform_3d.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef ORVID_BENCH_GLM
#include <glm/ext/quaternion_common.hpp>
#include <glm/ext/quaternion_float.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>
#endif

static constexpr int BENCH_TRANSFORM_COUNT = 1024;
static constexpr int BENCH_TRANSFORM_POINTS = 1000000;

// Nanoseconds per item of the fastest run of each benchmark, for the ratios printed at exit.
struct BenchTransformResults {
	std::map<std::string, double> ns_per_item;

	~BenchTransformResults() {
		static const char *pairs[][3] = {
			{ "Transform3D compose", "BM_Transform3D_Compose", "BM_Glm_AffineCompose" },
			{ "Transform3D xform", "BM_Transform3D_Xform", "BM_Glm_AffineXform" },
			{ "Basis inverse", "BM_Basis_Inverse", "BM_Glm_Mat3Inverse" },
			{ "Quaternion slerp", "BM_Quaternion_Slerp", "BM_Glm_QuatSlerp" },
			{ "Projection invert", "BM_Projection_Invert", "BM_Glm_Mat4Inverse" },
		};
		bool header = false;
		for (const auto &pair : pairs) {
			const auto ours = ns_per_item.find(pair[1]);
			const auto theirs = ns_per_item.find(pair[2]);
			if (ours == ns_per_item.end() || theirs == ns_per_item.end() || theirs->second <= 0) {
				continue;
			}
			if (!header) {
				printf("\nTransform ratios (time per item, ours / glm; below 1 is faster):\n");
				printf("%-22s %10s %10s %8s\n", "operation", "ours", "glm", "ratio");
				header = true;
			}
			printf("%-22s %8.2fns %8.2fns %8.2f\n", pair[0], ours->second, theirs->second, ours->second / theirs->second);
		}
	}
};

static BenchTransformResults bench_transform_results;

// Times the benchmark loop and keeps the fastest run under p_name, per item.
template <typename F>
static void bench_transform_run(benchmark::State &p_state, const char *p_name, int64_t p_items, F p_body) {
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : p_state) {
		p_body();
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	if (p_state.iterations() > 0) {
		const double per_item = ns / (double(p_state.iterations()) * double(p_items));
		double &best = bench_transform_results.ns_per_item[p_name];
		if (best == 0 || per_item < best) {
			best = per_item;
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_items);
}

static std::vector<Transform3D> bench_make_transforms(uint64_t p_seed) {
	RandomPCG rng(p_seed);
	std::vector<Transform3D> out(BENCH_TRANSFORM_COUNT);
	for (Transform3D &t : out) {
		const Vector3 euler(rng.random(-3.0f, 3.0f), rng.random(-1.5f, 1.5f), rng.random(-3.0f, 3.0f));
		const Vector3 scale(rng.random(0.5f, 2.0f), rng.random(0.5f, 2.0f), rng.random(0.5f, 2.0f));
		t.basis.set_euler_scale(euler, scale, EULER_ORDER_YXZ);
		t.origin = Vector3(rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f));
	}
	return out;
}

static std::vector<Vector3> bench_make_points() {
	RandomPCG rng(11);
	std::vector<Vector3> out(BENCH_TRANSFORM_POINTS);
	for (Vector3 &p : out) {
		p = Vector3(rng.random(-100.0f, 100.0f), rng.random(-100.0f, 100.0f), rng.random(-100.0f, 100.0f));
	}
	return out;
}

static std::vector<Quaternion> bench_make_quaternions(uint64_t p_seed) {
	RandomPCG rng(p_seed);
	std::vector<Quaternion> out(BENCH_TRANSFORM_COUNT);
	for (Quaternion &q : out) {
		const Vector3 axis = Vector3(rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f), rng.random(-1.0f, 1.0f)).normalized();
		q = Quaternion(axis, rng.random(-3.0f, 3.0f));
	}
	return out;
}

static std::vector<Projection> bench_make_projections() {
	RandomPCG rng(13);
	std::vector<Projection> out(BENCH_TRANSFORM_COUNT);
	for (Projection &p : out) {
		// A camera projection times a view transform: what renderers invert.
		const Projection lens = Projection::create_perspective(rng.random(40.0f, 100.0f), rng.random(0.5f, 2.0f), rng.random(0.05f, 1.0f), rng.random(50.0f, 1000.0f));
		Transform3D view;
		view.basis.set_euler(Vector3(rng.random(-1.0f, 1.0f), rng.random(-3.0f, 3.0f), 0), EULER_ORDER_YXZ);
		view.origin = Vector3(rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f), rng.random(-10.0f, 10.0f));
		p = lens * Projection(view);
	}
	return out;
}

static void BM_Transform3D_Compose(benchmark::State &state) {
	const std::vector<Transform3D> a = bench_make_transforms(1);
	const std::vector<Transform3D> b = bench_make_transforms(2);
	std::vector<Transform3D> out(a.size());
	bench_transform_run(state, "BM_Transform3D_Compose", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < a.size(); i++) {
			out[i] = a[i] * b[i];
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Transform3D_Compose);

static void BM_Transform3D_Xform(benchmark::State &state) {
	const Transform3D t = bench_make_transforms(3)[0];
	const std::vector<Vector3> points = bench_make_points();
	std::vector<Vector3> out(points.size());
	bench_transform_run(state, "BM_Transform3D_Xform", BENCH_TRANSFORM_POINTS, [&] {
		for (size_t i = 0; i < points.size(); i++) {
			out[i] = t.xform(points[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Transform3D_Xform);

static void BM_Basis_Inverse(benchmark::State &state) {
	const std::vector<Transform3D> t = bench_make_transforms(4);
	std::vector<Basis> out(t.size());
	bench_transform_run(state, "BM_Basis_Inverse", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < t.size(); i++) {
			out[i] = t[i].basis.inverse();
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Basis_Inverse);

static void BM_Quaternion_Slerp(benchmark::State &state) {
	const std::vector<Quaternion> a = bench_make_quaternions(5);
	const std::vector<Quaternion> b = bench_make_quaternions(6);
	std::vector<Quaternion> out(a.size());
	bench_transform_run(state, "BM_Quaternion_Slerp", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < a.size(); i++) {
			out[i] = a[i].slerp(b[i], float(i & 63) / 64.0f);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Quaternion_Slerp);

static void BM_Projection_Invert(benchmark::State &state) {
	const std::vector<Projection> p = bench_make_projections();
	std::vector<Projection> out(p.size());
	bench_transform_run(state, "BM_Projection_Invert", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < p.size(); i++) {
			out[i] = p[i].inverse();
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Projection_Invert);

#ifdef ORVID_BENCH_GLM
// The same affine transform in glm: a 3x3 basis and an origin, composed and applied the same way.
struct BenchGlmAffine {
	glm::mat3 basis;
	glm::vec3 origin;
};

static glm::mat3 bench_to_glm(const Basis &p_basis) {
	glm::mat3 m;
	for (int c = 0; c < 3; c++) {
		for (int r = 0; r < 3; r++) {
			m[c][r] = p_basis.rows[r][c];
		}
	}
	return m;
}

static std::vector<BenchGlmAffine> bench_make_glm_affines(uint64_t p_seed) {
	std::vector<BenchGlmAffine> out;
	for (const Transform3D &t : bench_make_transforms(p_seed)) {
		out.push_back({ bench_to_glm(t.basis), glm::vec3(t.origin.x, t.origin.y, t.origin.z) });
	}
	return out;
}

static void BM_Glm_AffineCompose(benchmark::State &state) {
	const std::vector<BenchGlmAffine> a = bench_make_glm_affines(1);
	const std::vector<BenchGlmAffine> b = bench_make_glm_affines(2);
	std::vector<BenchGlmAffine> out(a.size());
	bench_transform_run(state, "BM_Glm_AffineCompose", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < a.size(); i++) {
			out[i].origin = a[i].basis * b[i].origin + a[i].origin;
			out[i].basis = a[i].basis * b[i].basis;
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Glm_AffineCompose);

static void BM_Glm_AffineXform(benchmark::State &state) {
	const BenchGlmAffine t = bench_make_glm_affines(3)[0];
	std::vector<glm::vec3> points;
	for (const Vector3 &p : bench_make_points()) {
		points.emplace_back(p.x, p.y, p.z);
	}
	std::vector<glm::vec3> out(points.size());
	bench_transform_run(state, "BM_Glm_AffineXform", BENCH_TRANSFORM_POINTS, [&] {
		for (size_t i = 0; i < points.size(); i++) {
			out[i] = t.basis * points[i] + t.origin;
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Glm_AffineXform);

static void BM_Glm_Mat3Inverse(benchmark::State &state) {
	const std::vector<BenchGlmAffine> t = bench_make_glm_affines(4);
	std::vector<glm::mat3> out(t.size());
	bench_transform_run(state, "BM_Glm_Mat3Inverse", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < t.size(); i++) {
			out[i] = glm::inverse(t[i].basis);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Glm_Mat3Inverse);

static void BM_Glm_QuatSlerp(benchmark::State &state) {
	std::vector<glm::quat> a;
	std::vector<glm::quat> b;
	for (const Quaternion &q : bench_make_quaternions(5)) {
		a.emplace_back(q.w, q.x, q.y, q.z);
	}
	for (const Quaternion &q : bench_make_quaternions(6)) {
		b.emplace_back(q.w, q.x, q.y, q.z);
	}
	std::vector<glm::quat> out(a.size());
	bench_transform_run(state, "BM_Glm_QuatSlerp", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < a.size(); i++) {
			out[i] = glm::slerp(a[i], b[i], float(i & 63) / 64.0f);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Glm_QuatSlerp);

static void BM_Glm_Mat4Inverse(benchmark::State &state) {
	std::vector<glm::mat4> p;
	for (const Projection &m : bench_make_projections()) {
		glm::mat4 g;
		for (int c = 0; c < 4; c++) {
			for (int r = 0; r < 4; r++) {
				g[c][r] = m.columns[c][r];
			}
		}
		p.push_back(g);
	}
	std::vector<glm::mat4> out(p.size());
	bench_transform_run(state, "BM_Glm_Mat4Inverse", BENCH_TRANSFORM_COUNT, [&] {
		for (size_t i = 0; i < p.size(); i++) {
			out[i] = glm::inverse(p[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	});
}
BENCHMARK(BM_Glm_Mat4Inverse);
#endif
