# Makes the folders the tests run in (pd_test_env): HOME's settings, runtime
# (mode 0700, as Qt wants it) and scratch folders, and every test's own
# temporary folder listed in the file FOLDERS.
file(STRINGS "${FOLDERS}" folders)
file(MAKE_DIRECTORY "${HOME}/config" "${HOME}/runtime" "${HOME}/tmp" ${folders})
file(CHMOD "${HOME}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
