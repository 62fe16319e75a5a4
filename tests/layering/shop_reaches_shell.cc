// Must not compile: the shop's rules sit below every screen and may not include the screen framework.
#include "shell/msg.h"
