CREATE TABLE [dbo].[QMSTG] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TG001] [char](4) NOT NULL,
	[TG002] [char](11) NOT NULL,
	[TG003] [char](4) NOT NULL,
	[TG004] [char](8) NULL,
	[TG008] [numeric](20, 6) NULL,
	[TG011] [char](1) NULL,
	[TG014] [char](1) NULL DEFAULT ('N'),
	[TG019] [varchar](20) NULL,
	[TG020] [varchar](20) NULL,
	[TG022] [varchar](20) NULL,
	CONSTRAINT [PK_QMSTG] PRIMARY KEY CLUSTERED ([TG001], [TG002], [TG003]) ON [PRIMARY]
) ON [PRIMARY]
GO
