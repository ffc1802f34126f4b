// Carries the precompiled header the test programs share (cmake/Tavrix.cmake).
