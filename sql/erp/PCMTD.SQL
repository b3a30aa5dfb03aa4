CREATE TABLE [dbo].[PCMTD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TD001] [char](4) NOT NULL,
	[TD002] [char](11) NOT NULL,
	[TD003] [char](4) NOT NULL,
	[TD004] [char](1) NULL,
	[TD005] [char](8) NULL,
	[TD006] [char](4) NULL,
	[TD007] [char](11) NULL,
	[TD008] [numeric](20, 6) NULL,
	[TD009] [varchar](20) NULL,
	CONSTRAINT [PK_PCMTD] PRIMARY KEY CLUSTERED ([TD001], [TD002], [TD003]) ON [PRIMARY]
) ON [PRIMARY]
GO
