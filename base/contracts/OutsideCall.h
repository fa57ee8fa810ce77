// Calling convention of the plain functions and callbacks that cross between
// the workbench and the suite's outside components (Ferrywell, LUMXCore, the
// estimator library).
//
// The outside libraries are 32-bit C++ builds that export undecorated names
// and take function pointers written without any convention keyword, so both
// sides use the compiler default for free functions: __cdecl (the caller pops
// the arguments). Object methods (ILumConverter, CKivEstimateEngine) use the
// default member convention, which is __thiscall on i686 for both compilers.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define OUTSIDE_CALL __cdecl
#else
#define OUTSIDE_CALL
#endif
