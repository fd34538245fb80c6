#include "core/object/ref_counted.h"

#include "tests/core/object/object_test_support.h"
#include "tests/report_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

class RefCountedTestObject : public RefCounted {
	OVCLASS(RefCountedTestObject, RefCounted);

public:
	static inline int deletions = 0;
	~RefCountedTestObject() { deletions++; }
};

class RefCountedTestOther : public RefCounted {
	OVCLASS(RefCountedTestOther, RefCounted);
};

// An instance binding that records every boundary crossing and can veto the deletion.
struct RefCountedTestBinding {
	static inline std::vector<bool> calls; // true: a reference gained; false: one lost.
	static inline bool allow_free = true;
	static void *create(void *p_token, void *p_instance) { return p_token; }
	static void free(void *p_token, void *p_instance, void *p_binding) {}
	static OVExtensionBool reference(void *p_token, void *p_binding, OVExtensionBool p_reference) {
		calls.push_back(p_reference);
		return p_reference || allow_free;
	}
	static void reset() {
		calls.clear();
		allow_free = true;
	}
};

const OVExtensionInstanceBindingCallbacks ref_counted_test_binding_callbacks = { &RefCountedTestBinding::create, &RefCountedTestBinding::free, &RefCountedTestBinding::reference };

} // namespace

TEST(RefCounted, CountsFollowTheHolders) {
	RefCountedTestObject::deletions = 0;
	RefCountedTestObject *object = memnew(RefCountedTestObject);
	EXPECT_EQ(object->get_reference_count(), 1);
	EXPECT_FALSE(object->is_referenced());
	{
		Ref<RefCountedTestObject> first = object;
		EXPECT_EQ(object->get_reference_count(), 1); // The first holder took the creation reference.
		EXPECT_TRUE(object->is_referenced());
		Ref<RefCountedTestObject> second = first;
		EXPECT_EQ(object->get_reference_count(), 2);
		second = first; // The same object: nothing changes.
		EXPECT_EQ(object->get_reference_count(), 2);
		Ref<RefCountedTestObject> third = object; // A raw pointer of a held object adds one.
		EXPECT_EQ(object->get_reference_count(), 3);
	}
	EXPECT_EQ(RefCountedTestObject::deletions, 1);
}

TEST(RefCounted, TwoHoldersFromOneFreshPointerCountTwo) {
	RefCountedTestObject::deletions = 0;
	RefCountedTestObject *object = memnew(RefCountedTestObject);
	Ref<RefCountedTestObject> a(object);
	Ref<RefCountedTestObject> b(object);
	EXPECT_EQ(object->get_reference_count(), 2);
	a.unref();
	EXPECT_TRUE(a.is_null());
	EXPECT_EQ(RefCountedTestObject::deletions, 0);
	b.unref();
	EXPECT_EQ(RefCountedTestObject::deletions, 1);
}

TEST(RefCounted, InstantiateLeavesOneReference) {
	Ref<RefCountedTestObject> holder;
	holder.instantiate();
	ASSERT_TRUE(holder.is_valid());
	EXPECT_EQ(holder->get_reference_count(), 1);
	Ref<RefCountedTestObject> moved = std::move(holder);
	EXPECT_TRUE(holder.is_null());
	EXPECT_EQ(moved->get_reference_count(), 1);
}

TEST(RefCounted, HoldersOfAnotherClassOrFromValuesFilterByType) {
	Ref<RefCountedTestObject> object;
	object.instantiate();
	Ref<RefCountedTestOther> other;
	other.instantiate();

	Ref<RefCountedTestObject> target = object;
	target = other; // Another class: the holder empties and lets go of its object.
	EXPECT_TRUE(target.is_null());
	EXPECT_EQ(object->get_reference_count(), 1);

	Ref<RefCounted> base = object;
	EXPECT_EQ(object->get_reference_count(), 2);
	Ref<RefCounted> empty;
	base = Ref<RefCountedTestOther>(); // An empty holder of another class empties this one too.
	EXPECT_TRUE(base.is_null());
	EXPECT_EQ(object->get_reference_count(), 1);

	Variant value = object;
	target = value;
	EXPECT_EQ(target, object);
	EXPECT_EQ(object->get_reference_count(), 3);
	target = Variant(5);
	EXPECT_TRUE(target.is_null());

	Object *plain = memnew(Object);
	Variant freed_value = plain;
	memdelete(plain);
	base = object;
	base = freed_value; // A value whose object was freed empties the holder.
	EXPECT_TRUE(base.is_null());
}

TEST(RefCounted, BoundariesAreReportedToBindingsAndAVetoKeepsTheObject) {
	RefCountedTestBinding::reset();
	RefCountedTestObject::deletions = 0;
	RefCountedTestObject *object = memnew(RefCountedTestObject);
	int token = 0;
	object->get_instance_binding(&token, &ref_counted_test_binding_callbacks);

	Ref<RefCountedTestObject> first = object; // 1 -> 2 -> 1 inside init_ref.
	EXPECT_EQ(RefCountedTestBinding::calls, (std::vector<bool>{ true, false }));
	RefCountedTestBinding::calls.clear();

	Ref<RefCountedTestObject> second = first; // 1 -> 2
	Ref<RefCountedTestObject> third = first; // 2 -> 3: nobody is told.
	third.unref(); // 3 -> 2: nobody is told.
	second.unref(); // 2 -> 1
	EXPECT_EQ(RefCountedTestBinding::calls, (std::vector<bool>{ true, false }));

	// The binding refuses the last release: the object is not deleted and can't be taken again.
	RefCountedTestBinding::allow_free = false;
	first.unref();
	EXPECT_EQ(RefCountedTestObject::deletions, 0);
	EXPECT_EQ(object->get_reference_count(), 0);
	EXPECT_FALSE(object->reference());
	EXPECT_FALSE(object->init_ref());
	EXPECT_EQ(object->get_reference_count(), 0);
	Ref<RefCountedTestObject> refused = object;
	EXPECT_TRUE(refused.is_null());
	Variant refused_value = object;
	EXPECT_TRUE(refused_value.is_null());

	// Freeing it is up to whoever vetoed.
	memdelete(object);
	EXPECT_EQ(RefCountedTestObject::deletions, 1);
}

TEST(RefCounted, ScriptUnreferenceCanOnlyGiveBackWhatTheScriptTook) {
	RefCountedTestObject::deletions = 0;
	Ref<RefCountedTestObject> holder;
	holder.instantiate();
	RefCountedTestObject *object = holder.ptr();

	// The only reference belongs to the Ref: a script may not drop it.
	{
		ReportCapture capture;
		EXPECT_FALSE(object->_unreference_bind());
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(object->get_reference_count(), 1);

	// What a script takes it may give back.
	EXPECT_TRUE(object->_reference_bind());
	EXPECT_EQ(object->get_reference_count(), 2);
	EXPECT_FALSE(object->_unreference_bind());
	EXPECT_EQ(object->get_reference_count(), 1);
	{
		ReportCapture capture;
		EXPECT_FALSE(object->_unreference_bind());
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(RefCountedTestObject::deletions, 0);
	holder.unref();
	EXPECT_EQ(RefCountedTestObject::deletions, 1);

	// A script that owns the last reference frees the object by giving it back.
	RefCountedTestObject *scripted = memnew(RefCountedTestObject);
	EXPECT_TRUE(scripted->_init_ref_bind());
	EXPECT_EQ(scripted->get_reference_count(), 1);
	EXPECT_TRUE(scripted->_unreference_bind());
	EXPECT_EQ(RefCountedTestObject::deletions, 2);
}

TEST(WeakRef, ResolvesToTheTargetOrToNothing) {
	Ref<WeakRef> weak;
	weak.instantiate();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL); // Never set.
	weak->set_obj(nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	// A plain object comes back without any count.
	Object *plain = memnew(Object);
	weak->set_obj(plain);
	EXPECT_EQ(weak->get_ref().get_validated_object(), plain);
	const uint32_t plain_slot = uint64_t(plain->get_instance_id()) & 0xFFFFFF;
	memdelete(plain);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	// Not even when a new object has taken the same slot.
	Object *successor = memnew(Object);
	EXPECT_EQ(uint64_t(successor->get_instance_id()) & 0xFFFFFF, plain_slot);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	memdelete(successor);

	// A live reference-counted object comes back held by the result.
	RefCountedTestObject::deletions = 0;
	Ref<RefCountedTestObject> target;
	target.instantiate();
	weak->set_ref(target);
	EXPECT_EQ(target->get_reference_count(), 1); // set_ref takes nothing.
	Variant resolved = weak->get_ref();
	EXPECT_EQ(resolved.get_validated_object(), target.ptr());
	EXPECT_EQ(target->get_reference_count(), 2);
	target.unref();
	EXPECT_EQ(RefCountedTestObject::deletions, 0); // The result keeps it alive.
	resolved = Variant();
	EXPECT_EQ(RefCountedTestObject::deletions, 1);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	weak->set_ref(Ref<RefCounted>());
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST(WeakRef, ATargetWhoseCountReachedZeroResolvesToANullObject) {
	RefCountedTestBinding::reset();
	RefCountedTestObject *object = memnew(RefCountedTestObject);
	int token = 0;
	object->get_instance_binding(&token, &ref_counted_test_binding_callbacks);
	Ref<WeakRef> weak;
	weak.instantiate();
	{
		Ref<RefCountedTestObject> holder = object;
		weak->set_ref(holder);
		RefCountedTestBinding::allow_free = false;
	}
	ASSERT_EQ(object->get_reference_count(), 0);
	const Variant resolved = weak->get_ref();
	EXPECT_EQ(resolved.get_type(), Variant::OBJECT);
	EXPECT_TRUE(resolved.is_null());
	EXPECT_EQ(object->get_reference_count(), 0);
	memdelete(object);
	RefCountedTestBinding::reset();
}

TEST(RefCounted, HoldersOnManyThreadsReleaseTheObjectOnce) {
	RefCountedTestObject::deletions = 0;
	Ref<WeakRef> weak;
	weak.instantiate();
	{
		Ref<RefCountedTestObject> shared;
		shared.instantiate();
		weak->set_ref(shared);
		std::vector<std::thread> threads;
		for (int t = 0; t < 8; t++) {
			threads.emplace_back([shared, weak]() {
				for (int i = 0; i < 2000; i++) {
					Ref<RefCountedTestObject> copy = shared;
					Variant value = copy;
					Variant resolved = weak->get_ref();
					copy.unref();
				}
			});
		}
		for (std::thread &thread : threads) {
			thread.join();
		}
		EXPECT_EQ(shared->get_reference_count(), 1);
		EXPECT_EQ(RefCountedTestObject::deletions, 0);
	}
	EXPECT_EQ(RefCountedTestObject::deletions, 1);
}

namespace {

// A script instance whose telling of the step from 2 to 1 takes a while, and that notes when it began.
class RefCountedSlowScriptInstance : public ObjectTestScriptInstance {
public:
	static inline std::atomic<bool> telling = false;
	bool reference_released() override {
		if (!telling.exchange(true)) {
			std::this_thread::sleep_for(std::chrono::milliseconds(30));
		}
		return true;
	}
};

} // namespace

// Two holders on two threads drop the last two references at once: the one going from 2 to 1 is still
// telling the script instance when the other goes from 1 to 0, and the object is freed only after the
// first has finished with it.
TEST(RefCounted, TheLastReleaseWaitsForAConcurrentReleaseStillTellingItsParties) {
	RefCountedTestObject::deletions = 0;
	RefCountedSlowScriptInstance::telling = false;
	Ref<RefCountedTestObject> first;
	first.instantiate();
	first->set_script_instance(memnew(RefCountedSlowScriptInstance));
	Ref<RefCountedTestObject> second = first;
	std::thread other([&first]() { first.unref(); });
	while (!RefCountedSlowScriptInstance::telling.load()) {
		std::this_thread::yield();
	}
	second.unref();
	other.join();
	EXPECT_EQ(RefCountedTestObject::deletions, 1);
}
