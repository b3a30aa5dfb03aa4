/* 銷貨單: two B2B slips (tax added), one not printed (A0101 exchange) and one printed (A0401 upload), and a B2C slip
   (tax included, mobile carrier); all confirmed by ADMIN, invoiced today, not uploaded yet; shipped from plant 01, their
   totals (TG013/TG025 the lines' amounts and taxes, TG033 their quantities) as the lines sum them */
INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG005,TG007,TG008,TG010,TG025,TG033,TG054,TG011,TG012,TG013,TG014,TG015,TG016,TG017,TG018,TG021,TG023,TG031,TG038,TG042,TG043,TG044,TG045,TG046,
                   TG251,TG252,TG253,TG254,TG255,TG256,TG257,TG258,TG259,TG263,TG264,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('230','00000000001','{TODAY}','C001','D01','台灣精機股份有限公司','台北市中山區南京東路二段10號','01',75,12,0,'NTD',1,1500,'AB00000001','22222224','7','2','台北市中山區南京東路二段10號','{TODAY}','Y','1','{MONTH}','{TODAY}','ADMIN',0.05,1500,75,
        '10:15:00','0','','','','','N','3821','N','N','N','DEMO','ADMIN','{TODAY}',1),
       ('230','00000000002','{TODAY}','C003','D01','零售客戶','','01',25,1,0,'NTD',1,500,'AB00000002','','7','1','','{TODAY}','Y','1','{MONTH}','{TODAY}','ADMIN',0.05,500,25,
        '11:40:00','0','','3J0002','/ABC1234','/ABC1234','N','0714','N','N','N','DEMO','ADMIN','{TODAY}',1),
       ('230','00000000003','{TODAY}','C002','D01','好運商行有限公司','台中市西區民權路50號','01',50,4,0,'NTD',1,1000,'AB00000003','13579139','7','2','台中市西區民權路50號','{TODAY}','Y','1','{MONTH}','{TODAY}','ADMIN',0.05,1000,50,
        '14:20:00','0','','','','','Y','5027','N','N','N','DEMO','ADMIN','{TODAY}',1)
GO
