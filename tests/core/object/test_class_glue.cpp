// The per-class glue of engine classes: one-time declaration with the registry, creation with and
// without the post-initialize notification, class tags up the native chain, the class-chain property
// listing, and the starting values of the core classes that later behaviour depends on.

#include "core/core_bind.h"
#include "core/input/input_event.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/undo_redo.h"
#include "core/string/translation.h"

#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

class ClassGlueRaceTarget : public Object {
	OVCLASS(ClassGlueRaceTarget, Object);

public:
	static inline std::atomic<int> binds = 0;

protected:
	static void _bind_methods() { binds++; }
};

class ClassGlueNotified : public RefCounted {
	OVCLASS(ClassGlueNotified, RefCounted);

public:
	int postinitialize_count = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialize_count++;
		}
	}
};

class ClassGlueLevel3 : public ClassGlueNotified {
	OVCLASS(ClassGlueLevel3, ClassGlueNotified);
};

namespace {

// Threads released together make the first objects of a class not yet declared: it is declared once.
TEST(ClassGlue, FirstObjectsOnManyThreadsDeclareTheClassOnce) {
	ReportCapture capture;
	constexpr int thread_count = 4;
	std::barrier start(thread_count);
	std::vector<std::thread> threads;
	for (int i = 0; i < thread_count; i++) {
		threads.emplace_back([&start] {
			start.arrive_and_wait();
			memdelete(memnew(ClassGlueRaceTarget));
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(ClassGlueRaceTarget::binds.load(), 1);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(ClassDB::class_exists("ClassGlueRaceTarget"));

	// Later calls return at once and declare nothing again.
	ClassGlueRaceTarget::initialize_class();
	EXPECT_EQ(ClassGlueRaceTarget::binds.load(), 1);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ClassGlue, CreatorsSendThePostInitializeNotificationOnlyWhenAsked) {
	for (bool notify : { false, true }) {
		Object *object = ClassDB::creator<ClassGlueLevel3>(notify);
		EXPECT_EQ(((ClassGlueLevel3 *)object)->postinitialize_count, notify ? 1 : 0);
		// Creation declares the whole chain, parents first.
		EXPECT_EQ(String(ClassDB::get_parent_class("ClassGlueLevel3")), "ClassGlueNotified");
		EXPECT_EQ(String(ClassDB::get_parent_class("ClassGlueNotified")), "RefCounted");
		memdelete(object);
	}
}

TEST(ClassGlue, ClassTagsAreComparedUpTheNativeChain) {
	ClassGlueLevel3 *deep = memnew(ClassGlueLevel3);
	core_bind::Geometry2D *wrapper = memnew(core_bind::Geometry2D);
	struct Case {
		const Object *object;
		void *tag;
		bool expected;
	};
	const Case cases[] = {
		{ deep, ClassGlueLevel3::get_class_ptr_static(), true },
		{ deep, ClassGlueNotified::get_class_ptr_static(), true },
		{ deep, RefCounted::get_class_ptr_static(), true },
		{ deep, Object::get_class_ptr_static(), true },
		{ deep, ClassGlueRaceTarget::get_class_ptr_static(), false },
		{ wrapper, Object::get_class_ptr_static(), true },
		{ wrapper, RefCounted::get_class_ptr_static(), false },
		{ wrapper, core_bind::Geometry2D::get_class_ptr_static(), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.object->has_class_ptr(c.tag), c.expected) << c.object->get_class().utf8().get_data();
	}
	EXPECT_TRUE(wrapper->is_class("Geometry2D"));
	EXPECT_TRUE(wrapper->is_class("Object"));
	EXPECT_FALSE(wrapper->is_class("RefCounted"));
	memdelete(wrapper);
	memdelete(deep);
}

// The parent's entries come first, or last when the listing is reversed.
TEST(ClassGlue, PropertyListPutsTheParentFirstUnlessReversed) {
	Ref<core_bind::Thread> thread;
	thread.instantiate();
	for (bool reversed : { false, true }) {
		List<PropertyInfo> list;
		thread->get_property_list(&list, reversed);
		int ref_counted = -1;
		int own = -1;
		int i = 0;
		for (const PropertyInfo &info : list) {
			if (info.usage == PROPERTY_USAGE_CATEGORY && info.name == "RefCounted") {
				ref_counted = i;
			}
			if (info.usage == PROPERTY_USAGE_CATEGORY && info.name == "Thread") {
				own = i;
				EXPECT_EQ(info.hint_string, "Thread");
				EXPECT_EQ(info.type, Variant::NIL);
			}
			i++;
		}
		ASSERT_GE(ref_counted, 0);
		ASSERT_GE(own, 0);
		EXPECT_EQ(ref_counted < own, !reversed);
	}
}

TEST(ClassGlue, CoreClassesStartWithTheirTabledValues) {
	Ref<AStar3D> astar_3d;
	astar_3d.instantiate();
	EXPECT_EQ(astar_3d->get_point_capacity(), 64);
	EXPECT_EQ(astar_3d->get_point_count(), 0);
	Ref<AStar2D> astar_2d;
	astar_2d.instantiate();
	EXPECT_EQ(astar_2d->get_point_capacity(), 64);
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	EXPECT_EQ(grid->get_cell_size(), Vector2(1, 1));
	EXPECT_FALSE(grid->is_dirty());

	Ref<Translation> translation;
	translation.instantiate();
	EXPECT_EQ(translation->get_locale(), "en");
	Ref<InputEventAction> action;
	action.instantiate();
	EXPECT_EQ(action->get_strength(), 1.0f);
	EXPECT_EQ(action->get_event_index(), -1);
	Ref<InputEventMouseButton> button;
	button.instantiate();
	EXPECT_EQ(button->get_factor(), 1.0f);
	Ref<InputEventMagnifyGesture> magnify;
	magnify.instantiate();
	EXPECT_EQ(magnify->get_factor(), 1.0f);

	UndoRedo *undo_redo = memnew(UndoRedo);
	EXPECT_EQ(undo_redo->get_version(), 1u);
	EXPECT_FALSE(undo_redo->has_undo());
	memdelete(undo_redo);
}

// Executing before any successful parse fails with the parse report, and succeeds once parsed.
TEST(ClassGlue, ExpressionRefusesToExecuteBeforeAParse) {
	Ref<Expression> expression;
	expression.instantiate();
	{
		ReportCapture capture;
		EXPECT_EQ(expression->execute(), Variant());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"error_set\" is true. Returning: Variant()");
		EXPECT_EQ(capture.reports[0].message, "There was previously a parse error: .");
	}
	ASSERT_EQ(expression->parse("1 + 2"), OK);
	EXPECT_EQ(int(expression->execute()), 3);
}

} // namespace
