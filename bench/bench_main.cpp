// Entry point of the benchmark binary.
#include "core/core_globals.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
	// Start-up steps every benchmark relies on, made before any of them runs.
	if (!StringName::configured) {
		StringName::setup();
	}
	Variant::register_types();

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	// The benchmarks keep their sample values in statics that outlive main, so the engine is not shut
	// down here and the names they hold are not leaks worth reporting.
	CoreGlobals::leak_reporting_enabled = false;
	return 0;
}
