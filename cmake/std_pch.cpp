// Carries the precompiled standard headers the program's own code shares (cmake/Tavrix.cmake).
