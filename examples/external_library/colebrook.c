/* COLEBROOK(Re, rr): the Darcy friction factor of turbulent pipe flow from the Colebrook equation
 *     1/sqrt(f) = -2 log10(rr/3.7 + 2.51/(Re sqrt(f)))
 * with rr the relative roughness. An example of an external function for Qorvant.
 *
 * Build (from the source tree; the result is loaded by its file name):
 *     cc -shared -fPIC -O2 -I../../include -o COLEBROOK.dlf colebrook.c -lm
 * Use: copy COLEBROOK.dlf into the USERLIB folder of the program's data folder, or name it on the
 * command line: qor-solve --library COLEBROOK.dlf pipes_in_series.eqn
 */
#include <math.h>
#include <string.h>

#include "qor_external.h"

double COLEBROOK(char* text, int32_t mode, QorValueNode* inputs) {
  if (mode == QOR_MODE_DESCRIBE) {
    strcpy(text, "f = COLEBROOK(Re, rr)");
    return 0;
  }
  if (inputs == NULL || inputs->next == NULL || inputs->next->next != NULL) {
    strcpy(text, "COLEBROOK needs two arguments: the Reynolds number and the relative roughness.");
    return 0;
  }
  const double re = inputs->value, rr = inputs->next->value;
  if (!(re > 2000) || !(rr >= 0)) {
    strcpy(text, "COLEBROOK applies to turbulent flow (Re > 2000) and a roughness of 0 or more.");
    return 0;
  }
  /* Fixed-point iteration on x = 1/sqrt(f), started from the Haaland approximation. */
  double x = -1.8 * log10(pow(rr / 3.7, 1.11) + 6.9 / re);
  for (int i = 0; i < 50; ++i) {
    const double next = -2.0 * log10(rr / 3.7 + 2.51 * x / re);
    if (fabs(next - x) < 1e-14 * fabs(x)) {
      x = next;
      break;
    }
    x = next;
  }
  return 1.0 / (x * x);
}
