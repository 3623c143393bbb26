// The source the shared precompiled header is compiled beside (cmake/VorbelPch.cmake).
