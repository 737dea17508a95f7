/* Prints the RuntimeAbiVersion a module was built with: the value of its
 * entry point halmoret_abi_version. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  int32_t (*version)(void) = (int32_t (*)(void))dlsym(module, "halmoret_abi_version");
  if (!version) {
    fprintf(stderr, "%s has no halmoret_abi_version\n", argv[1]);
    return 1;
  }
  printf("%d\n", (int)version());
  return 0;
}
