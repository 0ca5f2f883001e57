import { refreshStravaStatus, useStrava } from '../../../app/account/accountServices';

export function openStravaPicker(): void {
  useStrava.getState().open('picker');
  void refreshStravaStatus();
}
