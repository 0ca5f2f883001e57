// Hands the editor and settings the account subsystem's implementations.
import { provideAccountServices } from '../app/account/accountServices';
import { startAnalytics, trackEvent } from './analytics';

export function provideServices(): void {
  provideAccountServices({ trackEvent });
  startAnalytics();
}
