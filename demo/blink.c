// The demo firmware: blinks the LED on pin 13 of an Arduino Uno (PB5 of the ATmega328P).
// Change BLINK_MS, run scripts/demo-build, and the tool flashes the new image.
//
// Timer 1 toggles the LED and the chip sleeps in between, so the simulated board costs
// almost no processor time.
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

#ifndef BLINK_MS
#define BLINK_MS 500  // the time the LED stays on, and off (at most 4000)
#endif

ISR(TIMER1_COMPA_vect) { PORTB ^= _BV(PORTB5); }

int main(void) {
  DDRB |= _BV(DDB5);
  // Clear the timer on compare match, counting at F_CPU / 1024.
  OCR1A = (uint16_t)(F_CPU / 1024 * BLINK_MS / 1000 - 1);
  TCCR1B = _BV(WGM12) | _BV(CS12) | _BV(CS10);
  TIMSK1 = _BV(OCIE1A);
  set_sleep_mode(SLEEP_MODE_IDLE);
  sei();
  for (;;) sleep_mode();
}
