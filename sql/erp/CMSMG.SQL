CREATE TABLE [dbo].[CMSMG] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MG001] [varchar](4) NOT NULL,
	[MG002] [char](8) NOT NULL,
	[MG003] [numeric](8, 4) NULL,
	[MG004] [numeric](8, 4) NULL,
	[MG005] [numeric](8, 4) NULL,
	[MG006] [numeric](8, 4) NULL,
	CONSTRAINT [PK_CMSMG] PRIMARY KEY CLUSTERED ([MG001], [MG002]) ON [PRIMARY]
) ON [PRIMARY]
GO
