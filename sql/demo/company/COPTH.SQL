/* 銷貨單身: sold lines (TH031 "1") from warehouse W01, at the discount rate 1 (TH025) a line entered through the form
   takes from a customer without one; the third slip's line is billed by the demo closing bill
   610-00000000001 */
INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH005,TH006,TH007,TH031,TH008,TH009,TH012,TH013,TH020,TH026,TH027,TH028,TH029,TH035,TH036,TH037,TH038,TH025,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('230','00000000001','0001','A001','原子筆','藍色 0.5mm','W01','1',10,'支',100,1000,'Y','N','','','',1000,50,1000,50,1,'DEMO','ADMIN','{TODAY}',1),
       ('230','00000000001','0002','A002','筆記本','A5 橫線','W01','1',2,'本',250,500,'Y','N','','','',500,25,500,25,1,'DEMO','ADMIN','{TODAY}',1),
       ('230','00000000002','0001','A003','保溫杯','不鏽鋼 500ml','W01','1',1,'個',525,525,'Y','N','','','',500,25,500,25,1,'DEMO','ADMIN','{TODAY}',1),
       ('230','00000000003','0001','A002','筆記本','A5 橫線','W01','1',4,'本',250,1000,'Y','Y','610','00000000001','0001',1000,50,1000,50,1,'DEMO','ADMIN','{TODAY}',1)
GO
