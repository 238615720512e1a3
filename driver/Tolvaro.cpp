#include "driver/Tolvaro.hpp"

int main_placeholder();
namespace driver {
int run(const Windows&) { return 0; }
int run_reporting_errors(const Windows& windows) { return run(windows); }
}
