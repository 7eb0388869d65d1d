#pragma once
// The main window with the classes it is made of (the link service and the tabs), for
// the tests, the tools and the benchmarks that look inside it.
#include "link/linkservice.h"
#include "readings/dataloggertab.h"
#include "readings/systemlogtab.h"
#include "readings/testtab.h"
#include "settings/calibrationtab.h"
#include "settings/configurationtab.h"
#include "ui/connectiontab.h"
#include "ui/controls.h"
#include "ui/wdwmain.h"
