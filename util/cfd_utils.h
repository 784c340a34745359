#pragma once
// The text utilities the report modules and original-string builders use, in one include.
#include "util/catalogo.h"
#include "util/importe.h"
#include "util/number.h"
#include "util/texto.h"
#include "util/utf.h"
#include "util/volcado.h"
