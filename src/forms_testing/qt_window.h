#pragma once
// The Qt window behind a form, for programs that set the kit beside bare Qt
// (the benchmarks): its size, its screen, its painting. Never for a host.

#include "forms/form.h"

class QWidget;

namespace halmoret::forms {

QWidget* qtWindowOf(const Form& form);

}  // namespace halmoret::forms
