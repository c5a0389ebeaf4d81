// A declared file whose control block is built over a small record and kept
// in use (status bit 16), so property operations act on it rather than on a
// rebuilt one, with helpers for the property operations through DOS.
#ifndef Q9_TESTS_PROPS_PROPERTY_TEST_FIXTURE_H_
#define Q9_TESTS_PROPS_PROPERTY_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/driver_services.h"
#include "host/opcodes.h"
#include "runtime/records/class_descriptor_builder.h"
#include "runtime/testing/allocation_faults.h"
#include "runtime/testing/string_stack_watch.h"
#include "tests/support/decl_fixture.h"

namespace q9dos {

// An argument slot holding a signed index.
inline uintptr_t Slot(int32_t index) {
  return static_cast<uintptr_t>(static_cast<intptr_t>(index));
}

class PropertyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeclFixture::ResetHost();
    file_.SetName("data.dos");
    file_.SetOwner("owner");
    file_.SetOptions("FILEBUFFERS=4");
  }
  void TearDown() override {
    ClearAllocationFault();
    DeclFixture::ResetHost();
  }

  // Builds the control block over `b` and marks it in use.
  void Declare(ClassDescriptorBuilder& b) {
    desc_ = b.Build();
    ASSERT_FALSE(desc_.empty()) << b.Error();
    file_.decl().class_desc = desc_.data();
    file_.Call(OP_NOOP_92);
    ASSERT_EQ(DeclFixture::Error(), 0);
    ASSERT_NE(fcb(), nullptr);
    fcb()->status |= kStatusMarked;
  }
  void Declare() {
    ClassDescriptorBuilder empty;
    Declare(empty);
  }

  Drv_FCB* fcb() { return file_.fcb(); }

  // OP_GET_PROP: the answer pushed back.
  // Each helper clears the host's error state first, as the host does before
  // a program's call, so the error read after the call is this call's.
  std::string Get(const std::string& property, int32_t index = 0) {
    Qor$clearerror();
    DeclFixture::Push(property);
    file_.Call(OP_GET_PROP, {Slot(index)});
    return Answer();
  }

  // OP_GET_KEY_PROP on the key named by `decl`.
  std::string GetKey(KeyDecl* decl, const std::string& property, int32_t component = 0) {
    Qor$clearerror();
    DeclFixture::Push(property);
    file_.Call(OP_GET_KEY_PROP, {reinterpret_cast<uintptr_t>(decl), Slot(component)});
    return Answer();
  }

  // OP_SET_PROP: returns the error the call reported.
  int32_t Set(const std::string& property, const std::string& value, int32_t index = 0) {
    Qor$clearerror();
    DeclFixture::Push(property);
    DeclFixture::Push(value);
    file_.Call(OP_SET_PROP, {Slot(index)});
    EXPECT_EQ(StringStackDepth(), 0u) << "both strings taken";
    return DeclFixture::Error();
  }

  // The string result of the last call; the stack must hold exactly it.
  std::string Answer() {
    EXPECT_EQ(StringStackDepth(), 1u);
    EXPECT_EQ(DeclFixture::Error(), 0) << "queries never fail";
    return PopStringResult();
  }

  DeclFixture file_;
  std::vector<uint8_t> desc_;
};

}  // namespace q9dos

#endif  // Q9_TESTS_PROPS_PROPERTY_TEST_FIXTURE_H_
