CREATE TABLE [dbo].[QMSMG] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MG001] [varchar](10) NOT NULL,
	[MG002] [varchar](40) NOT NULL,
	[MG003] [varchar](10) NOT NULL,
	[MG004] [varchar](10) NULL,
	[MG005] [varchar](2) NULL,
	[MG008] [varchar](10) NULL,
	CONSTRAINT [PK_QMSMG] PRIMARY KEY CLUSTERED ([MG001], [MG002], [MG003]) ON [PRIMARY]
) ON [PRIMARY]
GO
