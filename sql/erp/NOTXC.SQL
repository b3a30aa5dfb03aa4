CREATE TABLE [dbo].[NOTXC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[XC003] [varchar](20) NULL,
	[XC008] [varchar](20) NULL,
	[XC021] [char](4) NOT NULL,
	[XC022] [char](11) NOT NULL,
	[XC023] [char](4) NOT NULL,
	CONSTRAINT [PK_NOTXC] PRIMARY KEY CLUSTERED ([XC021], [XC022], [XC023]) ON [PRIMARY]
) ON [PRIMARY]
GO
