// The stand-in runtime's one piece of C++: an exception thrown out of a call the program made, as
// no real runtime would, so that a test can see the program's window procedure stop it.

#include <stdexcept>

extern "C" void stand_in_throw(const char* what) { throw std::runtime_error(what); }
