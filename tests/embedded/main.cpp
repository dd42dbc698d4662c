// Runs the tests inside an interpreter that has _native built in.
#include <gtest/gtest.h>

#include "embedded.h"

PyMODINIT_FUNC PyInit__native();

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Registering _native before the interpreter starts makes it importable as a built-in module.
  if (PyImport_AppendInittab("_native", PyInit__native) < 0) return 2;
  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  PyStatus status = PyConfig_SetBytesString(&config, &config.home, NATIVE_PYTHON_HOME);
  if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
  PyConfig_Clear(&config);
  if (PyStatus_Exception(status)) Py_ExitStatusException(status);
  const int result = RUN_ALL_TESTS();
  // Exit code 2 means registration failed and 3 means finalisation failed; otherwise the gtest
  // result is returned.
  return Py_FinalizeEx() < 0 ? 3 : result;
}
