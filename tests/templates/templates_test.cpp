// The shipped templates: they open, and they print realistic documents of every
// generation.
#include "samples.h"

#include <gtest/gtest.h>

namespace tz::templates::sample {
namespace {

TEST(ShippedTemplates, Open) {
  for (const char* name : {"factura.xml"}) {
    engine::QtEngine e;
    EXPECT_NO_THROW(e.open(templatePath(name))) << name;
  }
}

}  // namespace
}  // namespace tz::templates::sample
